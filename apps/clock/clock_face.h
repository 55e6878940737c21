#pragma once

#include "lib/gfx/canvas.h"
#include "lib/platform/clock.h"

// An analogue clock. Its dial is rendered once for each size, and only the hands are drawn anew.
class ClockFace {
public:
    static constexpr int FULL_SIZE = 300;

    void draw(Canvas& canvas, Point corner, int size, const Clock::Reading& time);

private:
    Canvas dial_;
};
