#pragma once

#include <string_view>

#include "lib/platform/local_apic.h"

// The source of the system's 100 ticks a second: the local APIC's timer if its rate can be measured, else the PIT.
// The boot command line's `timer=` (auto, pit, pmtimer, hpet or rtc) narrows the choice.
namespace SystemTimer {

constexpr int PIT_HZ = 1'193'182, PIT_RELOAD = PIT_HZ / TICKS_PER_SECOND;
constexpr uint16_t PIT_CHANNEL0 = 0x40, PIT_COMMAND = 0x43;

// Programs the interrupt controllers, starts the tick and lets interrupts in.
void start();

// "PIT" or "local APIC"
std::string_view source();
// None while the PIT drives the tick.
const std::optional<LocalApic>& local_apic();

} // namespace SystemTimer
