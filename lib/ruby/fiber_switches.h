#pragma once

#include <optional>
#include <string_view>

#include "lib/ruby/stops.h"
#include "lib/ruby/value.h"

// Which fibers a program's code may go into and leave, and how every switch of Ruby code between fibers is made: Ruby's
// own Fiber.yield, Fiber#resume, Fiber#transfer, Fiber#raise and an Enumerator's switches all come through here.
namespace Tessarine {

// How a program's code would go into a fiber: by a switch (a resume, a transfer, a raise, an enumerator's next value),
// or by having a task made of it.
enum class Entry { SWITCH, ADOPT };
// Why the code may not go into the fiber, if it may not. A fiber given up (see give_up_fibers) is dead to every
// program. One that is a task's own, or that a task's calls wait for, or the one that the interpreter started on, which
// steps the tasks, would run that task's native frames, and its code, in another's step: only a switch back to the
// running task's own fiber, or a raise in the current one, is the code's own business. A fiber in the middle of a
// transfer of its own is gone back into by a transfer or a raise, but no resume starts it, and so no task is made of
// it. Every way into a fiber asks here.
std::optional<std::string_view> refusal(Raw fiber, Entry entry);

// The fiber that runs now. Asking allocates nothing.
Raw current_fiber();
// Whether the running task's own fiber is in the middle of a switch to another and back, where it must not be left.
bool switching_fibers();
// Whether the current fiber is the running task's own, or the fiber of an evaluation that stands in for it while the
// native code that the task's fiber runs waits there: preempted, it hands the processor on through that code.
bool in_place_of_task_fiber();

// The current fiber is one that the running task's code went into, resumed or transferred to, one from another and the
// first from the task's own fiber, or one that the system's code waits for there, and it pauses: it gives the processor
// back to the fiber that resumed it, transferred to it or waits for it, and so on up to the task's own fiber, which
// lets the other tasks run, and in the task's next step each goes into the next again, so that the pause goes on where
// it was. Answers false, having done nothing, where the current fiber is no such one, or there was no memory to note
// it; such a pause keeps the processor.
bool relay_pause();

// Whether a pause in a fiber that the current one resumes, goes into or has code evaluated on could be given on
// through the current one, up to the task's own fiber (see relay_pause()).
bool relays_pauses_from_here();
// The fiber that the current one resumed, or whose evaluation it waits for, paused: the current one gives the
// processor on for it, and has it back once the task's next step comes back here.
void give_on_pause_of(Raw fiber);

// Marks a fiber given up, or takes the mark off. A fiber given up is dead to every program.
void mark_given_up(Raw fiber, Raw mark);
// Gives up the fibers of the running call or task (see give_up_fibers), once its stops say how it ends.
[[noreturn]] void give_up(Stops::Exit how);
// Has Ruby's Fiber.yield, Fiber#resume, Fiber#transfer and Fiber#raise switch as above, and notes the fiber that the
// interpreter started on.
void keep_fibers_in_calls();

} // namespace Tessarine
