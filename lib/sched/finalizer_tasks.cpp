#include "lib/sched/finalizer_tasks.h"

#include <algorithm>
#include <string>

#include "lib/platform/serial.h"
#include "lib/sched/scheduler.h"

namespace {

// How the log names the finalizers of a program, whose failures are the program's and not the system's.
std::string finalizers_of(const Tessarine::ProgramOwner& program) {
    return "finalizers of " + (program.file().empty() ? std::string("a program") : program.file());
}

} // namespace

// What is due stays due until a task runs it: a task that ended may leave some of its program's, and a task that there
// was no memory to make is made in a later round. A program that has ended with its definitions left to undo has a
// task for that, whether or not finalizers are left.
void FinalizerTasks::start() {
    due_ |= std::erase_if(running_, [this](const Running& each) { return !scheduler_.alive(each.pid); }) > 0;
    time();
    if (!due_)
        return;
    try {
        std::vector<Tessarine::ProgramOwner::Kept> programs = Tessarine::Scheduling::finalizer_programs();
        for (const Tessarine::ProgramOwner::Kept& program : undos_)
            if (program->ended() && std::ranges::find(programs, program) == programs.end())
                programs.push_back(program);
        for (Tessarine::ProgramOwner::Kept& program : programs)
            if (std::ranges::find(running_, program, &Running::program) == running_.end()) {
                running_.reserve(running_.size() + 1);
                // It runs for the program from its first step: a task that began as its own and turned to the
                // program inside a step would have the program's entries, left in a later step, put back its own
                // streams, and the program's `$stdout` would be the task's from then on.
                const Pid pid = scheduler_.run_interpreted(
                    "finalizers", [this, program] { run(program); }, sink_of(program.get()),
                    program ? program->finalizers_code() : Tessarine::ProgramOwner::make());
                running_.push_back({.program = std::move(program), .pid = pid, .began = HW::hw_ticks()});
            }
        due_ = false;
    } catch (const std::bad_alloc&) {
    }
}

// What a program's finalizers print goes where its code prints, its Terminal say, for as long as that is there: a task
// of its code that runs as theirs is made shows where. Where none runs, they have no window of their own.
std::weak_ptr<OutputSink> FinalizerTasks::sink_of(const Tessarine::ProgramOwner* program) const {
    if (program && !program->system())
        for (const auto& task : scheduler_.tasks_)
            if (task->program().get() == program && task->interpreted() && !task->sink().expired())
                return task->sink();
    return {};
}

// What it was to run goes with it: most likely more of the finalizer that held it up. What its program defined is
// undone all the same, in a task of its own. A kill or a third Ctrl+C that cuts the end of a program short there ends
// the program as killed, as it would its code; their own time running out does not.
bool FinalizerTasks::killed(Pid pid) {
    const auto running = std::ranges::find(running_, pid, &Running::pid);
    if (running == running_.end())
        return false;
    if (running->program && running->program->ended() && running->stops < Tessarine::Stops::BEFORE_GIVING_UP)
        running->program->note_killed();
    Tessarine::Scheduling::drop_finalizers(running->program.get());
    due_ = due_ || std::ranges::find(undos_, running->program) != undos_.end();
    running_.erase(running);
    return true;
}

// Without memory to look, it takes them for running still: it looks again in a later frame.
bool FinalizerTasks::finalizing(const Tessarine::ProgramOwner::Noted& owner) const {
    if (owner.expired())
        return false;
    const auto ended_and_noted = [&owner](const Tessarine::ProgramOwner::Kept& program) {
        return program && !program.owner_before(owner) && !owner.owner_before(program) && program->ended();
    };
    if (std::ranges::any_of(
            running_,
            [&](const Running& each) { return ended_and_noted(each.program) && scheduler_.alive(each.pid); }) ||
        std::ranges::any_of(undos_, ended_and_noted))
        return true;
    try {
        return std::ranges::any_of(Tessarine::Scheduling::finalizer_programs(), ended_and_noted);
    } catch (const std::bad_alloc&) {
        return true;
    }
}

// What a Ctrl+C leaves of them it leaves between their steps, as their task's kill does.
void FinalizerTasks::stop(const Tessarine::ProgramOwner::Noted& owner) {
    const Tessarine::ProgramOwner::Kept program = owner.lock();
    if (!program || !program->ended())
        return;
    const int counted = program->stops_in_end();
    const auto running = std::ranges::find_if(running_, [&](const Running& each) {
        return !each.program.owner_before(owner) && !owner.owner_before(each.program) && scheduler_.alive(each.pid);
    });
    if (running != running_.end() && running->undoing)
        return;
    if (counted >= Tessarine::Stops::BEFORE_GIVING_UP) {
        if (running == running_.end())
            Tessarine::Scheduling::drop_finalizers(program.get());
        else
            scheduler_.kill(running->pid);
        return;
    }
    if (counted >= Tessarine::Stops::BEFORE_ABORT)
        Tessarine::Scheduling::drop_finalizers(program.get());
    if (running != running_.end())
        if (const auto task = scheduler_.find(running->pid)) {
            running->typed = true;
            scheduler_.ask_to_stop_in_end(*task, counted - 1);
        }
}

// The Terminal tells of a Ctrl+C typed into it, as of one in the program's exit blocks.
bool FinalizerTasks::typed_into_terminal(Pid pid, const Error& failure) const {
    const auto running = std::ranges::find(running_, pid, &Running::pid);
    return running != running_.end() && running->typed && Tessarine::is_interrupt(failure) &&
           failure.message() == Tessarine::STOPPED;
}

// Without memory to keep it for then, it is undone at once.
bool FinalizerTasks::leave_undo(const Tessarine::ProgramOwner::Noted& owner) {
    const Tessarine::ProgramOwner::Kept program = owner.lock();
    if (!program || (!Tessarine::Scheduling::finalizers_left(program.get()) &&
                     std::ranges::find(running_, program, &Running::program) == running_.end()))
        return false;
    try {
        undos_.push_back(program);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Each in turn; one that raises is told of on its program's `$stderr` and the next runs, as in Ruby. What comes out of
// the run of a program's finalizers is that program's: the stop of one that outlives its time, or the memory that the
// program lacked as its failure was told, is told there too, and logged as its finalizers', not as the failure of a
// task of the system's, which the failure of one of the system's own finalizers is.
// They run for the program that defined them, so that what they open is that program's and counts in its share; once
// its code has ended, the run is its code again, and what they open ends with the task. The system's own, which no
// program defined, run for nobody's.
//
// Once the program has ended, those of its finalizers whose objects live run too, as a process's do at its exit, and
// from then on what is left of them has the time of one finalizer in all, so that nothing of an ended program outlives
// it.
void FinalizerTasks::run(const Tessarine::ProgramOwner::Kept& program) {
    Task& task = *scheduler_.current_;
    for (bool more = true; more;)
        if (const auto failure = attempt([&] {
                const Tessarine::ProgramOwner::Entered as_its_own(task.program().get(),
                                                                  Tessarine::ProgramOwner::As::PROGRAM);
                if (const auto running = std::ranges::find(running_, task.pid(), &Running::pid);
                    running != running_.end() && !running->at_end) {
                    running->began = HW::hw_ticks();
                    running->stops = 0;
                    running->at_end = program && program->ended();
                    // Two Ctrl+C in the program's end before leave the rest of it.
                    if (running->at_end && program->stops_in_end() >= Tessarine::Stops::BEFORE_ABORT)
                        Tessarine::Scheduling::drop_finalizers(program.get());
                }
                more = Tessarine::Scheduling::run_finalizer(program.get());
            });
            failure && !typed_into_terminal(task.pid(), *failure)) {
            if (program && !program->system()) {
                Serial::log_about(Scheduler::lines_about(program), "{}: {}", finalizers_of(*program),
                                  failure->describe());
                tell_in_window(task, *failure);
            } else
                Serial::log_about(Scheduler::lines_about(task.program()), "task {}: {}", task.name(),
                                  failure->describe());
        }
    undo(program);
}

// Besides what its `$stderr` has, the program's window shows the class and message of the stop, as it shows those of
// what its code did not rescue, marked as its finalizers', which run beside that code: printed in their task, which
// gives it to the window after its step.
void FinalizerTasks::tell_in_window(const Task& task, const Error& failure) {
    const std::weak_ptr<OutputSink> never_set;
    if (!never_set.owner_before(task.sink()) && !task.sink().owner_before(never_set))
        return;
    const std::string told = fmt::format("[{}] {}\n", task.name(), failure.describe());
    HW::hw_print(told.data(), told.size());
}

// Once the run of the finalizers of the program's end is over, or was ended, the program's last code has run: what
// it defined goes then, whatever the stops asked of the finalizers.
void FinalizerTasks::undo(const Tessarine::ProgramOwner::Kept& program) {
    if (!program || !program->ended() || !program->finalized() || std::ranges::find(undos_, program) == undos_.end())
        return;
    Task& task = *scheduler_.current_;
    if (const auto running = std::ranges::find(running_, task.pid(), &Running::pid); running != running_.end())
        running->undoing = true;
    Scheduler::settle_stops(task);
    if (const auto failure = attempt([&] {
            const Tessarine::ProgramOwner::Entered as_its_own(task.program().get(),
                                                              Tessarine::ProgramOwner::As::PROGRAM);
            program->definitions().undo();
        }))
        Serial::log_about(Scheduler::lines_about(program), "task {}: {}", task.name(), failure->describe());
    std::erase(undos_, program);
}

// A finalizer that outlives its time is stopped as a program's code is, told so, and one that rescues each stop ends
// its task, with the rest of its program's finalizers, which wait there.
void FinalizerTasks::time() {
    static_assert(std::size(Scheduler::FINALIZER_STOPS) == Tessarine::Stops::BEFORE_GIVING_UP - 1);
    const Ticks now = HW::hw_ticks();
    std::vector<Pid> ending;
    for (Running& running : running_) {
        if (running.undoing || now - running.began < (running.stops + 1) * Scheduler::FINALIZER_TICKS)
            continue;
        if (++running.stops >= Tessarine::Stops::BEFORE_GIVING_UP)
            ending.push_back(running.pid);
        else if (const auto task = scheduler_.find(running.pid))
            scheduler_.ask_to_stop(*task, Scheduler::FINALIZER_STOPS[running.stops - 1]);
    }
    for (const Pid pid : ending) {
        const auto running = std::ranges::find(running_, pid, &Running::pid);
        if (running != running_.end() && running->program && !running->program->system())
            Serial::log_about(Scheduler::lines_about(running->program), "{}: {}", finalizers_of(*running->program),
                              Scheduler::FINALIZER_ENDED);
        else
            Serial::log("task finalizers: {}", Scheduler::FINALIZER_ENDED);
        scheduler_.kill(pid);
    }
}
