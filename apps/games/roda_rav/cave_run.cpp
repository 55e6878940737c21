#include "apps/games/roda_rav/cave_run.h"

using enum CaveRun::Phase;

CaveRun::CaveRun(Dice& dice) : dice_(&dice) {
    for (int index = 0; index < START_LENGTH; ++index)
        add_head(ROWS / 2 * COLUMNS + START_COLUMN + index);
    place_gem();
}

bool CaveRun::resume() {
    if (phase_ != READY && phase_ != PAUSED)
        return false;
    phase_ = RUNNING;
    return true;
}

bool CaveRun::pause() {
    if (phase_ != RUNNING)
        return false;
    phase_ = PAUSED;
    return true;
}

void CaveRun::turn(Point direction) {
    const Point last = turns_.empty() ? direction_ : turns_.back();
    if (direction != last && direction != -last && count_of(turns_) < MOST_TURNS)
        turns_.push_back(direction);
}

void CaveRun::step() {
    if (phase_ != RUNNING)
        return;
    if (!turns_.empty()) {
        direction_ = turns_.front();
        turns_.pop_front();
    }
    phase_ = advance_to(place_of(head()) + direction_);
}

CaveRun::Phase CaveRun::advance_to(Point place) {
    if (!Rect::of({COLUMNS, ROWS}).contains(place))
        return CRASHED;
    const int target = place.y * COLUMNS + place.x;
    const bool grows = target == gem_;
    // The tail leaves first, so the head may follow it closely.
    if (!grows)
        drop_tail();
    if (occupies(target))
        return CRASHED;
    add_head(target);
    if (grows) {
        ++gems_;
        if (length() == CELLS)
            return FILLED;
        place_gem();
    }
    return RUNNING;
}

void CaveRun::add_head(int cell) {
    body_.push_back(cell);
    occupied_.set(cell);
}

void CaveRun::drop_tail() {
    occupied_.reset(tail());
    body_.pop_front();
}

void CaveRun::place_gem() {
    do
        gem_ = dice_->roll(CELLS);
    while (occupies(gem_));
}
