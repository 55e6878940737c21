#pragma once

#include "boot/primitives.h"

constexpr Ticks TICKS_PER_SECOND = 100;
constexpr int64_t MILLIS_PER_TICK = 10, MICROS_PER_TICK = 10'000;

// Polls until the condition holds or the time is up, and answers whether it held. The last look comes after the
// deadline, so a machine that stood still meanwhile does not fail a healthy device.
template <typename Condition>
[[nodiscard]] bool wait_until(Ticks timeout, Condition&& condition) {
    for (const Ticks start = HW::hw_ticks(); HW::hw_ticks() - start <= timeout; HW::hw_pause())
        if (condition())
            return true;
    return static_cast<bool>(condition());
}

// Holds the processor for at least this many whole ticks.
inline void wait_ticks(Ticks duration) {
    for (const Ticks start = HW::hw_ticks(); HW::hw_ticks() - start <= duration;)
        HW::hw_hlt();
}
