/*
 * Tells which family a PCI device id belongs to, and with it how the driver must treat the card.
 * of() goes through the rows of FAMILIES and answers with the address of the matching one, which
 * lasts as long as the program, so the driver may hold on to it.
 */
#include "lib/net/cards/e1000_family.h"

#include <algorithm>

namespace {

constexpr uint16_t CLASSIC_IDS[] = {0x100E, 0x100F, 0x100C};
constexpr uint16_t EXPRESS_IDS[] = {0x10D3};
constexpr uint16_t CHIPSET_IDS[] = {
    0x153A, 0x153B, 0x155A, 0x1559, 0x15A0, 0x15A1, 0x15A2, 0x15A3, 0x156F, 0x1570, 0x15B7, 0x15B8, 0x15B9, 0x15D7,
    0x15D8, 0x15E3, 0x15D6, 0x15BD, 0x15BE, 0x15BB, 0x15BC, 0x15DF, 0x15E0, 0x15E1, 0x15E2, 0x0D4E, 0x0D4F, 0x0D4C,
    0x0D4D, 0x0D53, 0x0D55, 0x15FB, 0x15FC, 0x15F9, 0x15FA, 0x15F4, 0x15F5, 0x1A1E, 0x1A1F, 0x1A1C, 0x1A1D, 0x0DC5,
    0x0DC6, 0x0DC7, 0x0DC8, 0x550A, 0x550B, 0x550C, 0x550D, 0x550E, 0x550F, 0x5510, 0x5511, 0x57A0, 0x57A1};
constexpr uint16_t QUEUES_IDS[] = {0x10C9, 0x10E6, 0x10E7, 0x10E8, 0x1526, 0x150A, 0x1533, 0x157B, 0x1539};

// What a row leaves out takes the default of the struct: the 82574L is reset, settles for 2 ticks
// and has no queues.
constexpr E1000Family FAMILIES[] = {
    {.name = "Intel e1000", .ids = CLASSIC_IDS, .settling_ticks = 0, .tells_firmware = false, .eeprom = {8, 0x10}},
    {.name = "Intel 82574L", .ids = EXPRESS_IDS},
    // These share their controller with the management engine and are taken over as the firmware left them.
    {.name = "Intel I217/I218/I219", .ids = CHIPSET_IDS, .resets = false},
    {.name = "Intel 82576/I210/I211", .ids = QUEUES_IDS, .queues = true},
};

} // namespace

const E1000Family* E1000Family::of(uint16_t id) {
    for (const E1000Family& family : FAMILIES)
        if (std::ranges::count(family.ids, id) > 0)
            return &family;
    return nullptr;
}
