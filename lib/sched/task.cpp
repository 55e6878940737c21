#include "lib/sched/task.h"

#include "lib/ruby/tessarine.h"

Task::Task(Pid pid, std::string name, std::unique_ptr<Fiber> fiber, Kind kind, std::weak_ptr<OutputSink> sink,
           ProgramMark::Held program)
    : pid_(pid),
      name_(std::move(name)),
      fiber_(std::move(fiber)),
      kind_(kind),
      sink_(std::move(sink)),
      program_(std::move(program)),
      streams_(kind == Kind::INTERPRETED ? Tessarine::StandardStreams::Owner::PROGRAM
                                         : Tessarine::StandardStreams::Owner::SYSTEM) {}

bool Task::alive() const {
    return !killed_ && fiber_ && fiber_->alive();
}

bool Task::on_own_fiber() const {
    return fiber_ && fiber_->is_current();
}

void Task::step() {
    ++runs_;
    alarms_ = 0;
    printed_ = 0;
    // Between steps the fiber is left where it was preempted, or in a switch that comes back in some later step, if
    // ever, and with nothing for it to lose.
    watch_.system_calls().switching = 0;
    watch_.system_calls().stops.begin_step();
    if (interpreted())
        watch_.begin_interpreted_step();

    const Ticks started = HW::hw_ticks();
    const Tessarine::Interpreting interpreting(interpreted());
    // Ruby code may not leave a fiber that holds the processor (see Tessarine::SystemCalls); should the task's fiber
    // be given up all the same while it holds, that changes nothing: the step goes on.
    const auto failure = attempt([&] {
        const Tessarine::StandardStreams::Entered own_streams(streams_);
        do
            fiber_->resume();
        while (watch_.held() && fiber_->alive());
    });
    if (watch_.system_calls().stops.end_step())
        Tessarine::drop_queued_aborts();
    busy_ticks_ += HW::hw_ticks() - started;
    if (failure)
        throw *failure;
}

// Unwinding Ruby frames would run their `ensure` clauses, which is more of the code that was killed. So an interpreted
// task's fiber is left to the collector, which frees its stack.
void Task::end() {
    streams_.forget();
    program_.reset();
    const std::unique_ptr<Fiber> fiber = std::move(fiber_);
    if (fiber && !interpreted())
        fiber->unwind();
}
