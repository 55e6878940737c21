#pragma once

#include <cstdint>

// A clock finer than the tick: the tick count plus how far the system timer has come inside the current one.
namespace PreciseTime {

// Microseconds since boot. They never run backwards.
int64_t micros();

// The PIT input clocks that have passed in the current tick, from channel 0's latched status and count.
int counts_into_tick(uint8_t status, uint16_t count);

} // namespace PreciseTime
