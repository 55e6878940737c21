#pragma once

#include <cstdint>

// Ruby's collector, as the system drives it.
namespace Tessarine {

int64_t collections();
// One whole collection of everything unreachable, after which the C library's heap hands its free pages back to the
// kernel. The interpreter keeps the object pages that it leaves empty, but a third of them, for the objects to come.
void collect_garbage();
// Between rounds, and for the room of a window: one whole collection that gives back every object page that it leaves
// empty, of which the interpreter would keep two thirds, and what its marks grew to.
void collect_garbage_giving_back_empty_pages();
// Within a program's native call that found no memory: collects as GC.start does, with the alarm held so that what the
// collection finds due is queued whole, and hands the freed pages back, so that the call may ask again.
void collect_before_refusing();
// Where programs that have ended gave classes they did not make enough places of instance variables, collects and takes
// back those that no object uses, so that their names cost no later program's objects anything.
void take_back_ended_programs_places();

} // namespace Tessarine
