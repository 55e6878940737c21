#include "lib/platform/precise_time.h"

#include <algorithm>

#include "lib/platform/system_timer.h"

namespace PreciseTime {
namespace {

constexpr int RELOAD = SystemTimer::PIT_RELOAD;
// Latches channel 0's status and count at the same instant.
constexpr uint8_t READ_BACK_CHANNEL0 = 0xC2;
constexpr uint8_t OUTPUT_HIGH = 0x80;

struct {
    Ticks tick = 0;
    int64_t into_tick = 0;
} latest;

int64_t micros_into_tick() {
    if (const auto& apic = SystemTimer::local_apic())
        return apic->micros_into_tick();
    HW::hw_outb(SystemTimer::PIT_COMMAND, READ_BACK_CHANNEL0);
    const uint8_t status = HW::hw_inb(SystemTimer::PIT_CHANNEL0);
    const uint8_t low = HW::hw_inb(SystemTimer::PIT_CHANNEL0);
    const uint8_t high = HW::hw_inb(SystemTimer::PIT_CHANNEL0);
    return counts_into_tick(status, high << 8 | low) * MICROS_PER_TICK / RELOAD;
}

} // namespace

int64_t micros() {
    Ticks tick = 0;
    int64_t into_tick = 0;
    do {
        tick = HW::hw_ticks();
        into_tick = micros_into_tick();
    } while (tick != HW::hw_ticks());

    // The timer begins its next period a moment before its interrupt is counted.
    latest = {tick, tick == latest.tick ? std::max(into_tick, latest.into_tick) : into_tick};
    return latest.tick * MICROS_PER_TICK + latest.into_tick;
}

// As a square wave the count runs down by two, twice a period; the output pin tells the halves apart.
int counts_into_tick(uint8_t status, uint16_t count) {
    const int into_half = (RELOAD - std::min<int>(count, RELOAD)) / 2;
    return status & OUTPUT_HIGH ? into_half : RELOAD / 2 + into_half;
}

} // namespace PreciseTime
