/*
 * Times a move between two cells from ticks the caller passes in, leaving pauses out and slowing
 * towards the end.
 */
#include "apps/games/theseus/theseus_motion.h"

#include <algorithm>

void TheseusMotion::start(TheseusCell from, TheseusCell to, Ticks now) {
    from_ = from;
    to_ = to;
    start_tick_ = now;
    paused_tick_.reset();
    active_ = true;
}

void TheseusMotion::cancel() {
    active_ = false;
    paused_tick_.reset();
}

void TheseusMotion::pause(Ticks now) {
    // A second pause keeps the first tick, so no paused time is lost.
    if (active_ && !paused())
        paused_tick_ = now;
}

void TheseusMotion::resume(Ticks now) {
    if (paused())
        start_tick_ += std::max<Ticks>(now - *paused_tick_, 0);
    paused_tick_.reset();
}

int TheseusMotion::progress(Ticks now) const {
    if (active_ && elapsed(now) <= 0)
        return 0;
    if (done(now))
        return WHOLE_WAY;
    const int remaining = WHOLE_WAY - static_cast<int>(elapsed(now) * WHOLE_WAY / duration_);
    // The squared remainder eases the motion out: at half the duration, three quarters of the way
    // is covered.
    return WHOLE_WAY - remaining * remaining / WHOLE_WAY;
}
