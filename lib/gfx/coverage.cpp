/*
 * Turns a pixel centre's distance from a rounded rectangle's outline into a coverage of 0..255,
 * across a band one pixel wide. The straight sides are tested first; nearest_inner() then tells
 * whether the point lies in a corner, where the distance to that corner's circle counts.
 */
#include "lib/gfx/coverage.h"

#include <algorithm>
#include <cmath>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

namespace {

// The value itself when it lies between the two, else the one of them that it passes.
Number clamp_checked(Number value, Number least, Number most) {
    if (!(least <= most))
        throw ArgumentError("min argument must be less than or equal to max argument");
    if (value < least)
        return least;
    return value > most ? most : value;
}

Number least_of(std::initializer_list<Number> numbers) {
    return std::min(numbers, [](Number a, Number b) { return a < b; });
}

} // namespace

Gfx::NumberPoint Gfx::nearest_inner(Number px, Number py, const RoundedRect& shape) {
    return {clamp_checked(px, shape.x + shape.radius, shape.x + shape.w - shape.radius),
            clamp_checked(py, shape.y + shape.radius, shape.y + shape.h - shape.radius)};
}

int Gfx::coverage(Number px, Number py, const RoundedRect& shape) {
    const Number edge = least_of({px - shape.x, shape.x + shape.w - px, py - shape.y, shape.y + shape.h - py});
    if (edge <= -0.5)
        return 0;
    if (shape.radius > 0) {
        const NumberPoint inner = nearest_inner(px, py, shape);
        // Only in a corner does the clamp move both coordinates.
        if (inner.x != px && inner.y != py) {
            const Number dx = px - inner.x, dy = py - inner.y;
            const double outside = std::sqrt((dx * dx + dy * dy).real()) - shape.radius.real();
            if (outside >= 0.5)
                return 0;
            // A point 0.25 outside the circle gets 0.25 * 255 = 63.75, so 63.
            if (outside > -0.5)
                return saturate<int>((0.5 - outside) * 255);
        }
    }
    // Corner pixels well inside the circle also end here.
    return edge >= 0.5 ? 255 : saturate<int>((edge.real() + 0.5) * 255);
}
