#pragma once

#include "lib/base/scope_exit.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/stops.h"
#include "lib/ruby/value.h"

namespace Tessarine {

// Whose a fiber is, as far as a program's code may go into it.
enum class FiberOwner {
    NONE,         // a fiber that programs made and pass around, which any of them may use
    RUNNING_TASK, // the running task's own fiber, which its code may switch back to
    TASK,         // some task's own, or one that a task's calls are open on or that stands in for a task's own
};

// Where a fiber stands in the relay of a pause (see relay_pause()): the one that paused, which Ruby would have running,
// or one of those that resumed it, which Ruby would have resuming it; or in none.
enum class Relayed { NONE, PAUSED, RESUMING };

// What the interpreter needs of the scheduler.
class Host {
public:
    using Verdict = Tessarine::Verdict;

    virtual ~Host() = default;

    // Asked at every timer tick in Ruby code, on that code's fiber. It may yield before it answers.
    virtual Verdict alarm() = 0;
    // Lets a moment pass for code that waits, and raises Stopped when it should wait no longer.
    virtual void pause() = 0;
    // Whether the current fiber is a task's own, and not one that Ruby code resumes itself.
    virtual bool on_task_fiber() const = 0;
    // Ask refusal() instead: it is the one place that says which fibers a program may go into.
    virtual FiberOwner owner_of(Raw fiber) const = 0;
    // Whether the code that runs now is an interpreted task's, on its own fiber: there it is preempted, and given up
    // with the task.
    virtual bool in_interpreted_task() const = 0;
    // Ruby code has printed this much more. It may yield, so that the console is emptied.
    virtual void printed(size_t bytes) = 0;
    virtual void enter_interpreter() = 0;
    virtual void leave_interpreter() = 0;
    // Asked when the outermost of the SystemCalls returns to the task's code, after a stop was raised inside or with
    // an Interrupt on its way out. Answers whether to raise Interrupt there, for a stop that was swallowed inside; or
    // throws what the stops typed so far make of the code there, as an alarm would.
    virtual bool back_from_system(bool interrupted) = 0;
    // A finalizer is due. run_finalizer() should be called soon for its program, by a task that may be preempted and
    // stopped.
    virtual void finalizer_due() noexcept = 0;
    // The program's code has ended, however it ended, with some of what it defined still to be put back: undo() of
    // its definitions should be called soon, as its code again, by a task that may be preempted.
    virtual void undo_due(ProgramOwner::Kept program) noexcept = 0;
    // The program that the code running now runs for. A finalizer that the code defines runs for it too.
    virtual ProgramOwner::Held running_program() const { return {}; }
    // Ends the interpreted task whose code runs now, as three stops end it, and answers whether one did: its code is
    // then given up, and none of its Ruby runs further. Code that runs for no such task goes on.
    virtual bool end_task_at_once() { return false; }
    // Where the fiber stands in a relay of some task's.
    virtual Relayed relayed(Raw) const { return Relayed::NONE; }
};

// The scheduler that set_host() gave, or none.
extern Host* host;

// Answers the host that it replaces.
Host* set_host(Host* host);

// Runs code that holds up its caller's task, between the host's enter_interpreter() and leave_interpreter().
template <typename Action>
auto stoppably(const Action& action) {
    if (!host)
        return action();
    host->enter_interpreter();
    const ScopeExit done([] { host->leave_interpreter(); });
    return action();
}

} // namespace Tessarine
