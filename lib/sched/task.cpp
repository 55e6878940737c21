#include "lib/sched/task.h"

#include <utility>

Task::Task(Pid pid, std::string name, std::unique_ptr<Fiber> fiber, Kind kind, std::weak_ptr<OutputSink> sink,
           Tessarine::ProgramOwner::Held program)
    : pid_(pid),
      name_(std::move(name)),
      fiber_(std::move(fiber)),
      kind_(kind),
      sink_(std::move(sink)),
      program_(std::move(program)) {}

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
    preempted_ = false;
    if (interpreted())
        watch_.begin_interpreted_step();

    // The program that it runs for now has its processor time, as the task has, whatever it runs for by the end.
    const Tessarine::ProgramOwner::Held counted = program();
    const Ticks started = step_began_ = HW::hw_ticks();
    HW::hw_count_processor_time(HW::ProcessorTime{counted->busy_ticks(), busy_ticks_, started});
    std::optional<Error> failure;
    {
        const Tessarine::TaskStep step(watch_.system_calls(), program_, interpreted());
        if (std::exchange(alarm_due_, false) && interpreted())
            Tessarine::Scheduling::ring_alarm();
        if (on_resuming)
            on_resuming();
        // Ruby code may not leave a fiber that holds the processor (see Tessarine::SystemCalls); should the task's
        // fiber be given up all the same while it holds, that changes nothing: the step goes on.
        failure = attempt([&] {
            do
                fiber_->resume();
            while (watch_.held() && fiber_->alive());
        });
    }
    HW::hw_count_processor_time(std::nullopt);
    const Ticks spent = HW::hw_ticks() - started;
    busy_ticks_ += spent;
    counted->count_busy(spent);
    if (failure)
        throw *failure;
}

// Unwinding Ruby frames would run their `ensure` clauses, which is more of the code that was killed. So an interpreted
// task's fiber is left to the collector, which frees its stack.
void Task::end() {
    // Another task may still run for the program, or a prompt hold it for its next line.
    program_.reset();
    const std::unique_ptr<Fiber> fiber = std::move(fiber_);
    if (fiber && !interpreted())
        fiber->unwind();
}
