#pragma once

#include <cstdint>

// Ruby's collector, as the system drives it.
namespace Tessarine {

int64_t collections();
// Collects everything unreachable and hands the freed pages back to the kernel.
void collect_garbage();
// Once programs have ended: collects so, and gives back every object page left empty besides, of which the
// interpreter would keep two thirds for good, and what its marks grew to.
void collect_ended_programs_garbage();
// Within a program's native call that found no memory: collects as GC.start does, with the alarm held so that what the
// collection finds due is queued whole, and hands the freed pages back, so that the call may ask again.
void collect_before_refusing();
// Where programs that have ended gave classes they did not make enough places of instance variables, collects and takes
// back those that no object uses, so that their names cost no later program's objects anything.
void take_back_ended_programs_places();

} // namespace Tessarine
