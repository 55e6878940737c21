#pragma once

#include "lib/base/number.h"

// Rounded rectangles at integer or real coordinates, for code that computes its own pixels. Each number keeps its
// kind through the arithmetic, as the program's own would.
namespace Gfx {

struct NumberPoint {
    Number x, y;

    bool operator==(const NumberPoint&) const = default;
};

// A radius above half of a side raises ArgumentError wherever the corners are looked at.
struct RoundedRect {
    Number x, y, w, h, radius;
};

// The nearest point of the rectangle shrunk by its radius: in a corner, the centre of that corner's circle.
NumberPoint nearest_inner(Number px, Number py, const RoundedRect& shape);

// How much of the pixel centred on the point the shape covers, 0..255.
int coverage(Number px, Number py, const RoundedRect& shape);

} // namespace Gfx
