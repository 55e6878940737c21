#pragma once

#include <string>

#include "lib/sched/polling_task.h"

// A time of day at which a notice is shown, once. It is on for exactly as long as the task that watches the clock
// lives.
class Alarm {
public:
    bool is_on() const { return task_.alive(); }
    // "07:00", in local time.
    std::string time_text() const;
    // 0 during the alarm's own minute.
    int minutes_left() const;
    std::string time_left_text() const;

    // Moves it around the day, whether it is on or off.
    void change(int minutes);
    void toggle();
    void turn_off() { task_.stop(); }

private:
    void watch_clock();

    int minute_of_day_ = 7 * 60;
    Ticks next_look_ = 0;
    PollingTask task_{"alarm", [this] { watch_clock(); }};
};
