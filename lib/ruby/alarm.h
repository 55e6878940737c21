#pragma once

// The alarm is the scheduler's: Ruby's ALRM trap asks the host at every tick in Ruby code, and no program takes it.
namespace Tessarine {

// Sets the trap that asks the host.
void trap_the_alarm();
// From then on, every way to Ruby's trap refuses the alarm.
void keep_the_alarm();
// Has the alarm due as the timer's tick has it: the interpreted code that runs, or that a fiber switch goes into,
// answers it at its next safe point.
void ring_alarm();

} // namespace Tessarine
