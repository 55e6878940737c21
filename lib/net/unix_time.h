#pragma once

#include "lib/platform/clock.h"

// Time as seconds since 1970-01-01 00:00:00 UTC, without leap seconds.
namespace UnixTime {

int64_t from_utc(const Clock::Reading& utc);
int64_t of_hardware_clock();
// "2026-12-12 13:20:11"
std::string text(uint32_t seconds);

} // namespace UnixTime
