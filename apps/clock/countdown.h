#pragma once

#include <optional>

#include "lib/sched/polling_task.h"

// A timer of whole minutes. While it runs, a task waits for its deadline, so the notice comes whatever the window does.
class Countdown {
public:
    static constexpr Ticks MINUTE = 60 * TICKS_PER_SECOND;
    static constexpr int MAX_MINUTES = 99;

    bool running() const { return deadline_.has_value(); }
    bool paused() const { return !running() && left_ != length(); }
    int minutes() const { return minutes_; }
    Ticks length() const { return minutes_ * MINUTE; }
    Ticks ticks_left(Ticks now) const;
    // Rounded up, so that it is 0 only when the time is over.
    int64_t seconds_left(Ticks now) const;

    // Starts it over at that length, unless it is running.
    void set_minutes(int minutes);
    // Starts, pauses or resumes it.
    void toggle();
    void reset();
    // Posts the notice and resets it, if its deadline has come.
    void finish_if_due();

private:
    void stop(Ticks left);

    int minutes_ = 5;
    // While it is not running.
    Ticks left_ = length();
    std::optional<Ticks> deadline_;
    PollingTask task_{"timer", [this] { finish_if_due(); }};
};
