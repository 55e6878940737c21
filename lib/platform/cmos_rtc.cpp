#include "lib/platform/cmos_rtc.h"

#include "lib/platform/hw.h"

namespace CmosRtc {
namespace {

constexpr uint16_t INDEX = 0x70, DATA = 0x71;
constexpr uint8_t NMI_DISABLE = 0x80;                                      // in the index
constexpr uint8_t UPDATING = 0x80, DIVIDER = 0x70, DIVIDER_RUNNING = 0x20; // in status A
constexpr uint8_t BINARY = 4, HOURS_24 = 2;                                // in status B
constexpr uint8_t PM = 0x80;                                               // in the hours
constexpr uint8_t ABSENT = 0xFF;
constexpr int UPDATE_WAIT = 100'000;

int from_bcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 15);
}

int number(uint8_t value, uint8_t status) {
    return status & BINARY ? value : from_bcd(value);
}

int hour(uint8_t value, uint8_t status) {
    if (status & HOURS_24)
        return number(value, status);
    return number(value & ~PM, status) % 12 + (value & PM ? 12 : 0);
}

} // namespace

int read(uint8_t index) {
    wait_for_update();
    const uint8_t value = raw(index);
    if (value == ABSENT)
        return 0;
    const uint8_t status = raw(STATUS_B);
    return index == HOURS ? hour(value, status) : number(value, status);
}

uint8_t raw(uint8_t index) {
    HW::hw_outb(INDEX, index & ~NMI_DISABLE);
    return HW::hw_inb(DATA);
}

bool updating() {
    return raw(STATUS_A) & UPDATING;
}

// An absent chip seems to be updating for ever; it is not waited for, as the taskbar asks twice a second.
void wait_for_update() {
    for (int reads = 0; reads < UPDATE_WAIT; ++reads)
        if (const uint8_t status = raw(STATUS_A); !(status & UPDATING) || status == ABSENT)
            return;
}

bool running() {
    return (raw(STATUS_A) & DIVIDER) == DIVIDER_RUNNING;
}

} // namespace CmosRtc
