#pragma once

#include <span>
#include <string_view>

#include "lib/platform/hw.h"

// One generation of Intel's gigabit cards, and how it differs from the others.
struct E1000Family {
    // Where the EEPROM register takes the number of a word, and the bit that says the word is there.
    struct Eeprom {
        int index_shift = 2;
        uint32_t done = 0x02;
    };

    std::string_view name;
    std::span<const uint16_t> ids;
    bool resets = true;
    Ticks settling_ticks = 2; // how long it must be left alone after a reset
    bool tells_firmware = true;
    Eeprom eeprom{};
    bool queues = false; // its rings are queues that must be enabled, and receive with advanced descriptors

    // None for a device id that is no such card.
    static const E1000Family* of(uint16_t id);
};
