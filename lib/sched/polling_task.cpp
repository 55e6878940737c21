/*
 * Calls a function once a round from a task that holds it only weakly.
 */
#include "lib/sched/polling_task.h"

#include <utility>

PollingTask::PollingTask(std::string name, std::function<void()> poll)
    : name_(std::move(name)), poll_(std::make_shared<std::function<void()>>(std::move(poll))) {}

void PollingTask::start(Scheduler& scheduler) {
    stop();
    scheduler_ = &scheduler;
    pid_ = scheduler.spawn(name_, [poll = std::weak_ptr(poll_)] {
        // The lock keeps the function alive while it runs, even if it destroys its owner.
        while (!poll.expired()) {
            (*poll.lock())();
            Fiber::yield();
        }
    });
}

void PollingTask::stop() {
    // Cleared first, so a repeated stop does nothing.
    if (Scheduler* scheduler = std::exchange(scheduler_, nullptr))
        scheduler->kill(pid_);
}
