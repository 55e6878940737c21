#include "lib/gfx/coverage.h"

#include <algorithm>
#include <cmath>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

namespace {

double clamp_checked(double value, double least, double most) {
    if (!(least <= most))
        throw ArgumentError("min argument must be less than or equal to max argument");
    return std::clamp(value, least, most);
}

} // namespace

Gfx::RealPoint Gfx::nearest_inner(double px, double py, const RoundedRect& shape) {
    return {clamp_checked(px, shape.x + shape.radius, shape.x + shape.w - shape.radius),
            clamp_checked(py, shape.y + shape.radius, shape.y + shape.h - shape.radius)};
}

int Gfx::coverage(double px, double py, const RoundedRect& shape) {
    const double edge = std::min({px - shape.x, shape.x + shape.w - px, py - shape.y, shape.y + shape.h - py});
    if (edge <= -0.5)
        return 0;
    if (shape.radius > 0) {
        const RealPoint inner = nearest_inner(px, py, shape);
        if (inner.x != px && inner.y != py) {
            const double dx = px - inner.x, dy = py - inner.y;
            const double outside = std::sqrt(dx * dx + dy * dy) - shape.radius;
            if (outside >= 0.5)
                return 0;
            if (outside > -0.5)
                return saturate<int>((0.5 - outside) * 255);
        }
    }
    return edge >= 0.5 ? 255 : saturate<int>((edge + 0.5) * 255);
}
