#pragma once

#include <cstdint>

#include "boot/cpu.h"

// The kernel's own voice, on the first serial port. It waits for the port byte by byte and needs nothing else to work.

void serial_setup();
void serial_put(char byte);
void serial_puts(const char* text);
// Always sixteen digits.
void serial_hex(uint64_t value);

// Writes a "PANIC:" line of texts and numbers, and stops the machine.
template <typename... Pieces>
[[noreturn]] void panic(Pieces... pieces) {
    const struct {
        void operator()(const char* text) const { serial_puts(text); }
        void operator()(uint64_t number) const { serial_hex(number); }
    } write;
    write("\nPANIC: ");
    (write(pieces), ...);
    write("\n");
    halt_forever();
}
