#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/sched/scheduler.h"

// A task that calls one function in every round, for an object that owns it. The function may refer to that owner:
// the task ends by itself once this has been destroyed. The user may also end it at any time.
class PollingTask {
public:
    PollingTask(std::string name, std::function<void()> poll);
    PollingTask(const PollingTask&) = delete;

    bool alive() const { return scheduler_ && scheduler_->alive(pid_); }
    // Under a new pid.
    void start(Scheduler& scheduler);
    // The function itself may call it too.
    void stop();

private:
    std::string name_;
    std::shared_ptr<std::function<void()>> poll_;
    Scheduler* scheduler_ = nullptr;
    Pid pid_ = 0;
};
