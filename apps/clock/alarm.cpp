/*
 * Keeps an alarm as a minute of the day and notifies once when the clock reaches it, then turns
 * itself off.
 */
#include "apps/clock/alarm.h"

#include "lib/desktop/wm.h"
#include "lib/platform/clock.h"
#include "lib/platform/port.h"
#include "lib/system/velmar.h"

std::string Alarm::time_text() const {
    return fmt::format("{:02}:{:02}", minute_of_day_ / 60, minute_of_day_ % 60);
}

int Alarm::minutes_left() const {
    // Wraps past midnight: 07:00 seen from 23:00 is 420 - 1380 = -960, which becomes 480.
    return floor_mod(minute_of_day_ - Clock::minute_of_day(), Clock::MINUTES_PER_DAY);
}

std::string Alarm::time_left_text() const {
    const int minutes = minutes_left();
    if (minutes == 0)
        return "less than a minute";
    return minutes < 60 ? fmt::format("{} min", minutes) : fmt::format("{} h {} min", minutes / 60, minutes % 60);
}

void Alarm::change(int minutes) {
    minute_of_day_ = floor_mod(minute_of_day_ + minutes, Clock::MINUTES_PER_DAY);
}

void Alarm::toggle() {
    if (is_on())
        return turn_off();
    // Makes the first look immediate, so an alarm set to the current minute goes off at once.
    next_look_ = 0;
    task_.start(Velmar::sched());
}

void Alarm::watch_clock() {
    if (Port::ticks() < next_look_)
        return;
    next_look_ = Port::ticks() + TICKS_PER_SECOND;
    if (minutes_left() > 0)
        return;
    turn_off();
    Velmar::wm().notify("Alarm: it is " + time_text());
}
