#pragma once

#include "lib/gfx/canvas.h"

// The shadow of a rounded shape that is lit from above: it lies a few rows lower than the shape.
struct DropShadow {
    int drop;
    int size;
    int alpha;

    // It reaches under the shape, so it is drawn first.
    void draw(Canvas& canvas, Rect shape, int radius) const;
};
