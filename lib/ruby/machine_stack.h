#pragma once

#include <stddef.h>

// The machine stack of the fiber that runs now, as the interpreter keeps it. It is built against the interpreter's own
// internal headers: should a new version of the interpreter keep it otherwise, the build fails rather than the machine.
#ifdef __cplusplus
extern "C" {
#endif

// Whether the address lies in a frame of the running fiber that is still live: between the caller's frame and the
// base of the stack, which is what the collector scans for objects, of the running fiber and of every suspended one
// that it keeps. False before the interpreter has started.
int machine_stack_holds(const void* address);
// The base of the running fiber's machine stack, which tells it from the others. None before the interpreter has
// started.
const void* machine_stack_base(void);
// Clears the stack below every frame of its callers, for so far as the frames of an interrupt or a collection reach:
// the frames laid there later hold no word left over from deeper work done there earlier. Not inlined.
void machine_stack_clear_below(void);
// Gives back the pages of the running stack that lie well below every frame of its callers, past what an interrupt, a
// collection or native code before its next check may touch there: a deep call that has since come back, told that it
// was too deep say, leaves them to whoever needs memory, and its fiber's share no longer counts them. Not inlined.
void machine_stack_give_back_below(void);
// The same for a range of the running stack, below all that it uses.
void machine_stack_give_back_between(const void* low, const void* high);
// Whether the running stack may grow by this many bytes below the caller's frame: its pages are there or, with `take`,
// have been given now (which a check of calls without `take` also asks for, once the pages are not there), or memory is
// not short (HW::hw_stack_room). With `take`, as a collection asks, the pages are given as the machine can spare them
// whatever the floors of other programs (HW::hw_stack_room_to_go_on). Not inlined.
int machine_stack_room(size_t bytes, int take);
// The same for a range of the running stack, from `low` up to `high`.
int machine_stack_room_between(const void* low, const void* high, int take);
// Whether the running stack may go on from a pause and grow by this many bytes below the caller's frame before its next
// check: its pages are there or have been given now, or memory is not short (HW::hw_stack_room_to_go_on). Not inlined.
int machine_stack_room_to_go_on(size_t bytes);
// The same for a range of the running stack.
int machine_stack_room_between_to_go_on(const void* low, const void* high);

#ifdef __cplusplus
}
#endif
