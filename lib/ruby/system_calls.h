#pragma once

#include <vector>

#include "lib/ruby/program_owner.h"
#include "lib/ruby/stops.h"
#include "lib/ruby/value.h"

namespace Tessarine {

// The calls from a task's Ruby code into the system's code, which may run other Ruby code (a live app's, an app that
// is built) and swallow what is raised there. So many are made that every bound
// method counts itself in here, without asking the host.
//
// It also knows the fibers on which the system's code is in the middle of something: a bound method, or a bracket
// or hold of the host's. Ruby code that runs meanwhile may resume other fibers and be resumed back, but it may not
// leave such a fiber, since what the call holds and counts would then outlive it or reach another task. A yield or a
// transfer that would do so raises FiberError in the code that tries it.
struct SystemCalls {
    int depth = 0;
    // The stops typed for the task, and what they set under way.
    Stops stops;
    // Switches of the task's own fiber to another and back that have not come back yet in this step of the task.
    int switching = 0;
    // The fibers of the task's open evaluations, innermost last. A throw finds its catch only on the fiber that made
    // it.
    std::vector<Raw> interpreting;
    // The innermost running one of those fibers that stands in for the task's own, since that is what waits for it:
    // its code may pause and be preempted as the task's own may. A stand-in yields to its interpret() then, which is
    // told so by its fiber, and has the task's fiber yield in its turn.
    Raw task_stand_in = RAW_NIL;
    Raw relayed_by = RAW_NIL;
    // The fibers that the task's code resumed, each from the one before and the first from the task's own fiber or its
    // stand-in, innermost last; and those of them that gave the processor back to their resumers for a pause of the
    // innermost, which the task's next step resumes again, each from the one before, down to the one that paused.
    std::vector<Raw> resumed;
    std::vector<Raw> relaying;
    // The transfers of the task's code that wait to come back, each from a fiber that could give the processor on for
    // a pause: the task's own fiber, one resumed as above, or one that such a transfer went into. A fiber that such a
    // transfer went into pauses by a transfer back to it, and each gives the processor on as it would for its own
    // pause, and goes into the fiber again in the task's next step. Those that gave the processor on so are held, as
    // the resumers that relay a pause are, but Ruby shows them as the fibers in a transfer that they are.
    struct Transfer {
        Raw from;
        Raw to;
        bool from_task;
    };
    std::vector<Transfer> transfers;
    std::vector<Raw> passing_on;
    // The fibers of the task's open evaluations that a fiber which could give the processor on waits for, other than
    // the task's own or its stand-in: code that the system's calls there call back, an argument's `to_str` or a block,
    // pauses by a yield to that call, which has its fiber give the processor on, and resumes the evaluation again.
    std::vector<Raw> relaying_aside;
    // A fiber has given the processor back to its resumer, which does not have it yet: the alarms that Ruby handles on
    // the way are not for the native code that waits there.
    bool returning = false;
    // The program that the task's code runs for now, and how: its own, unless the task's code is in a call of a live
    // app's or in the system's code on the program's behalf. None for a task of the system's. What holds the program
    // is the task, or the app, which outlive this.
    ProgramOwner* serving = nullptr;
    ProgramOwner::As serving_as = ProgramOwner::As::PROGRAM;
    // The programs that the task's code launches apps for now, innermost last: what another task starts while this one
    // is paused in the middle of a launch is not theirs, and a task killed there lets them go with it.
    std::vector<ProgramMark::Held> launchers;
    // An allocation of the task's failed and was given the memory reserve, which the task has yet to be told of.
    bool memory_drawn = false;
    void forget_evaluation(Raw fiber) noexcept;

    // A bound method begins, unless there is no memory to note it, and ends. The end answers the depth left. Every
    // bound call comes through both, so they cost one call between them: only Ruby makes a bound call, and so the
    // interpreter has started.
    bool begin_call() noexcept;
    int end_call() noexcept {
        unpin();
        return --depth;
    }
    // The current fiber may not be left until as many unpin() have come. False when there was no memory for it.
    bool pin() noexcept;
    bool pin(Raw fiber) noexcept;
    void unpin() noexcept {
        if (!pins.empty() && --pins.back().count == 0)
            pins.pop_back();
    }
    bool pinned(Raw fiber) const;
    bool any_pinned() const { return !pins.empty(); }
    // Whether the fiber is one that the task's calls or evaluations are open on, or stands in for the task's own.
    bool holds(Raw fiber) const;
    // The task has been killed while its code waited: its own fiber and those of its open calls are dead to every
    // program from then on, as those that its stops give up are, since the native frames that they would return to
    // are gone with the task.
    void give_up_for_killed_task(Raw task_fiber) const noexcept;

    // Innermost last. Only the innermost fiber runs, so they end in the order in which they began.
    struct Pin {
        Raw fiber;
        int count;
    };
    std::vector<Pin> pins;
};

// The running task's calls, which the host points at.
inline SystemCalls calls_of_no_task;
inline SystemCalls* running_calls = &calls_of_no_task;

// For native code under a bound method that waits: a verdict of the host's to abort or give up goes on from the bound
// method's return, and every verdict but CONTINUE throws Stopped here.
void stop_from_call(Verdict verdict);

} // namespace Tessarine
