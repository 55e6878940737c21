/*
 * Keeps the remaining time as a deadline while running and as `left_` otherwise; toggle() and
 * stop() convert between the two.
 */
#include "apps/clock/countdown.h"

#include <algorithm>

#include "lib/desktop/wm.h"
#include "lib/platform/port.h"
#include "lib/system/velmar.h"

Ticks Countdown::ticks_left(Ticks now) const {
    return deadline_ ? std::max<Ticks>(*deadline_ - now, 0) : left_;
}

int64_t Countdown::seconds_left(Ticks now) const {
    return ceil_div(ticks_left(now), TICKS_PER_SECOND);
}

void Countdown::set_minutes(int minutes) {
    if (running())
        return;
    minutes_ = std::clamp(minutes, 1, MAX_MINUTES);
    reset();
}

void Countdown::toggle() {
    if (running())
        return stop(ticks_left(Port::ticks()));
    deadline_ = Port::ticks() + left_;
    task_.start(Velmar::sched());
}

void Countdown::reset() {
    stop(length());
}

void Countdown::finish_if_due() {
    if (!deadline_ || Port::ticks() < *deadline_)
        return;
    // Resetting clears the deadline, so a later call returns early and one run posts one notice,
    // whether the task or the view gets here first.
    reset();
    Velmar::wm().notify(fmt::format("Timer done: {} min", minutes_));
}

void Countdown::stop(Ticks left) {
    task_.stop();
    deadline_.reset();
    left_ = left;
}
