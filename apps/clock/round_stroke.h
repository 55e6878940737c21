#pragma once

#include "lib/gfx/canvas.h"

// An anti-aliased line of any thickness with round ends. Its ends may lie anywhere inside a pixel, whose centre is
// half a unit from its top left corner.
struct RoundStroke {
    struct Spot {
        double x, y;
    };

    Spot from, to;
    double thickness;

    void draw(Canvas& canvas, Color color) const;
};
