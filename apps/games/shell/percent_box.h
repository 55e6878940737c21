#pragma once

#include "lib/gfx/geometry.h"

// A square in which a figure is described in percent of the side, so that it can be drawn at any size.
struct PercentBox {
    Rect square;

    constexpr int side() const { return square.width(); }
    constexpr int length(int percent, int at_least = 0) const { return std::max(side() * percent / 100, at_least); }
    constexpr Point at(int x, int y) const { return square.origin().moved(length(x), length(y)); }
};
