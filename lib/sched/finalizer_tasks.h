#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "lib/ruby/scheduling.h"
#include "lib/sched/task.h"

class Scheduler;

// The finalizers that are due and the tasks that run them have one owner: this class, one for each scheduler. A
// collection puts what it finds due in the queue of the program that defined it, which the interpreter holds for this
// class (lib/ruby/finalizers.h); only this class takes from the queues, makes a task for each program whose queue has
// none, times the finalizer that runs there, and forgets a program's queue when its task is killed, and every queue
// when the scheduler goes. Each program's run in a task of their own, taken in turn, so that none waits for another's;
// at a program's end, there too, those of its finalizers whose objects live, and after them, when there were any left
// for then, the undo of what the program defined.
class FinalizerTasks {
public:
    explicit FinalizerTasks(Scheduler& scheduler) : scheduler_(scheduler) {}
    FinalizerTasks(const FinalizerTasks&) = delete;
    // They would run in the next scheduler's task, for the programs of this one.
    ~FinalizerTasks() { Tessarine::Scheduling::drop_finalizers(); }

    // A finalizer is queued.
    void due() noexcept { due_ = true; }
    // Between rounds, since a finalizer is queued wherever a collection ends: stops or ends those that outlive their
    // time, and makes the tasks that are wanted.
    void start();
    // The task is killed, and the program's finalizers that wait there with it: answers whether it was theirs.
    bool killed(Pid pid);
    // The program noted (by its owner, as its finalizers keep it) has ended, and of its finalizers some are due or
    // left for its end, or its task runs one.
    bool finalizing(const Tessarine::ProgramOwner::Noted& owner) const;
    // A Ctrl+C into the Terminal of the program noted, whose tasks are gone: the finalizers of its end have it as its
    // exit blocks have theirs, counted with those that came before in its end. The first stops the one that runs, the
    // second leaves the rest of them too, and the third ends them at once, their task with them. Where two or more
    // came before they begin, none of them runs.
    void stop(const Tessarine::ProgramOwner::Noted& owner);
    // What the program noted defined is undone after the last code that runs for it, the finalizers of its end
    // included, in their task: answers whether it has any that its end may run, and if so keeps it for then.
    bool leave_undo(const Tessarine::ProgramOwner::Noted& owner);
    // Whether the undo of what the program defined is theirs.
    bool undoing(const Tessarine::ProgramOwner::Kept& program) const {
        return std::ranges::find(undos_, program) != undos_.end();
    }

private:
    std::weak_ptr<OutputSink> sink_of(const Tessarine::ProgramOwner* program) const;
    void run(const Tessarine::ProgramOwner::Kept& program);
    static void tell_in_window(const Task& task, const Error& failure);
    bool typed_into_terminal(Pid pid, const Error& failure) const;
    void undo(const Tessarine::ProgramOwner::Kept& program);
    void time();

    Scheduler& scheduler_;
    // Finalizers were queued since a task was last made for each queue.
    bool due_ = false;
    // The task of each program that has finalizers due, and the finalizer that runs there: since when, and how often
    // it was stopped.
    struct Running {
        Tessarine::ProgramOwner::Kept program;
        Pid pid;
        Ticks began = 0;
        int stops = 0;
        // Its program has ended: the time counts from the first finalizer since, for all that are left.
        bool at_end = false;
        // A Ctrl+C typed into the program's Terminal has come for them.
        bool typed = false;
        // Their run is over, and what the program defined is being undone, which no stop cuts short.
        bool undoing = false;
    };
    std::vector<Running> running_;
    // The programs whose definitions are to be undone once their end's finalizers have run, or been ended.
    std::vector<Tessarine::ProgramOwner::Kept> undos_;
};
