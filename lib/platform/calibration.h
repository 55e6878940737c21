#pragma once

#include "lib/platform/local_apic.h"
#include "lib/platform/reference_counter.h"

// Measures how far the local APIC's timer counts in one tick. The firmware or an emulator can take the processor away
// between any two reads, so every reading is bracketed by two others and the tightest one is believed.
namespace Calibration {

// How far the APIC's timer and the processor's time-stamp counter run in one tick.
struct Rates {
    int64_t counts, cycles;
};

// Takes a tenth of a second. None when the counter stops.
std::optional<Rates> by_counter(const LocalApic& apic, const ReferenceCounter& counter);
// Takes up to five seconds. None when the CMOS clock's seconds do not change.
std::optional<int64_t> by_rtc(const LocalApic& apic);

} // namespace Calibration
