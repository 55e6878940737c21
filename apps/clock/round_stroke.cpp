#include "apps/clock/round_stroke.h"

#include <cmath>

namespace {

using Spot = RoundStroke::Spot;

// Keeps a stroke without length from dividing by zero: it becomes a dot.
constexpr double LEAST_SQUARED_LENGTH = 0.0001;

struct PixelRange {
    int first, last;
};

PixelRange pixels_near(double a, double b, double reach) {
    return {saturate<int>(std::floor(std::min(a, b) - reach)), saturate<int>(std::ceil(std::max(a, b) + reach))};
}

struct Segment {
    Spot start, along;

    // The columns of a row that can lie within reach: far fewer than a slanting stroke's bounding box has.
    PixelRange row_span(double y, double reach) const {
        if (along.y == 0)
            return pixels_near(start.x, start.x + along.x, reach);
        const auto x_at = [&](double edge) {
            return start.x + std::clamp((edge - start.y) / along.y, 0., 1.) * along.x;
        };
        return pixels_near(x_at(y - reach), x_at(y + reach), reach);
    }

    double squared_distance(Spot spot) const {
        const double x = spot.x - start.x, y = spot.y - start.y;
        const double squared_length = std::max(along.x * along.x + along.y * along.y, LEAST_SQUARED_LENGTH);
        const double nearest = std::clamp((x * along.x + y * along.y) / squared_length, 0., 1.);
        const double dx = x - nearest * along.x, dy = y - nearest * along.y;
        return dx * dx + dy * dy;
    }
};

} // namespace

void RoundStroke::draw(Canvas& canvas, Color color) const {
    // Coverage falls to nothing over the last pixel before this distance.
    const double reach = thickness / 2 + 0.5;
    const Segment segment{from, {to.x - from.x, to.y - from.y}};
    const PixelRange rows = pixels_near(from.y, to.y, reach);
    for (int y = rows.first; y <= rows.last; ++y) {
        const PixelRange columns = segment.row_span(y + 0.5, reach);
        for (int x = columns.first; x <= columns.last; ++x)
            if (const double squared = segment.squared_distance({x + 0.5, y + 0.5}); squared < reach * reach)
                canvas.plot(x, y, color, static_cast<int>(std::min(reach - std::sqrt(squared), 1.) * 255));
    }
}
