/*
 * Drives the first serial port by polling, without interrupts or buffers.
 */
#include "boot/com1.h"

#include "boot/primitives.h"

namespace {

constexpr uint16_t DATA = 0x3F8, DIVISOR_LOW = 0x3F8, DIVISOR_HIGH = 0x3F9, FIFO_CONTROL = 0x3FA, LINE_CONTROL = 0x3FB,
                   LINE_STATUS = 0x3FD;
constexpr uint8_t DIVISOR_LATCH = 0x80, EIGHT_BITS_NO_PARITY = 3, FIFOS_ON_AND_CLEARED = 7, TRANSMITTER_EMPTY = 1 << 5;

} // namespace

// 115200 baud
void serial_setup() {
    // While this bit is set, the next two ports take the divisor instead of data; the second write
    // to LINE_CONTROL clears it again.
    HW::hw_outb(LINE_CONTROL, DIVISOR_LATCH);
    HW::hw_outb(DIVISOR_LOW, 1);
    HW::hw_outb(DIVISOR_HIGH, 0);
    HW::hw_outb(LINE_CONTROL, EIGHT_BITS_NO_PARITY);
    HW::hw_outb(FIFO_CONTROL, FIFOS_ON_AND_CLEARED);
}

void serial_put(char byte) {
    while (!(HW::hw_inb(LINE_STATUS) & TRANSMITTER_EMPTY))
        HW::hw_pause();
    HW::hw_outb(DATA, byte);
}

void serial_puts(const char* text) {
    while (*text)
        serial_put(*text++);
}

void serial_hex(uint64_t value) {
    // Highest digit first, with leading zeros: 0x1f ends in "001f".
    for (int shift = 60; shift >= 0; shift -= 4)
        serial_put("0123456789abcdef"[value >> shift & 15]);
}
