/*
 * Works out the band's pixels once, each with its angle and coverage, then colours them by
 * comparing angles with the share.
 */
#include "apps/clock/timer_ring.h"

#include <cmath>
#include <numbers>

#include "lib/gfx/theme.h"

namespace {

constexpr double FULL_TURN = 2 * std::numbers::pi;

double angle_from_twelve(double x, double y) {
    // Swapping the arguments and negating y puts zero at the top and turns clockwise: straight
    // right is a quarter turn.
    const double angle = std::atan2(x, -y);
    return angle < 0 ? angle + FULL_TURN : angle;
}

} // namespace

TimerRing::TimerRing(int radius, int thickness) {
    // Coverage ends half a pixel beyond each edge.
    const double outer = radius + 0.5, inner = radius - thickness - 0.5;
    for (int row = -radius; row < radius; ++row) {
        for (int column = -radius; column < radius; ++column) {
            const double x = column + 0.5, y = row + 0.5, distance = std::sqrt(x * x + y * y);
            // With radius 10 and thickness 3, a distance of 10 gives 10.5 - 10 = 0.5, stored as
            // 127.
            if (const double coverage = std::min({outer - distance, distance - inner, 1.0}); coverage > 0)
                pixels_.push_back({{column, row}, angle_from_twelve(x, y), static_cast<int>(coverage * 255)});
        }
    }
}

void TimerRing::draw(Canvas& canvas, Point center, double share, Color color) const {
    const double limit = share * FULL_TURN;
    // Pixel centres lie off the axes, so a share of 0 colours none.
    for (const auto& [offset, angle, coverage] : pixels_)
        canvas.plot(center.x + offset.x, center.y + offset.y, angle <= limit ? color : Theme::BORDER, coverage);
}
