/*
 * Computes each pixel of an underwater scene from its column and row, then draws bubbles on top.
 * prepare() stores for each column what does not depend on the row, so it must run before
 * paint_row(), which reads one stored column per pixel. paint_row() adds the shafts from rays() to
 * the water's colour and darkens the sum with seabed_shade().
 */
#include "lib/wallpapers/deep_sea.h"

#include <algorithm>
#include <cmath>

#include "lib/base/dice.h"

namespace {

constexpr double LIGHT_ACROSS = 0.36, LIGHT_ABOVE = 0.35, SEABED = 0.86, DARKEST_DUNE = 0.35;
constexpr int BUBBLE_SEED = 7301, COLUMNS_PER_BUBBLE = 28;
constexpr Color BUBBLE_COLOR = 0x1CFFFFFF, HIGHLIGHT_COLOR = 0x38FFFFFF;

// Every shaft is a straight line through the light, so its brightness depends on the direction alone.
double rays(double direction) {
    const double wave =
        std::sin(direction * 9.0) + 0.6 * std::sin(direction * 23.0 + 1.7) + 0.3 * std::sin(direction * 41.0 + 0.5);
    // Cutting the negative half leaves dark gaps between the shafts. The wave is at most 1.9, so
    // the result hardly exceeds 1.
    return wave > 0.0 ? wave * wave * 0.28 : 0.0;
}

double seabed_shade(double surface, double down) {
    return down < surface ? 1.0 : std::max(1.0 - (down - surface) * 9.0, DARKEST_DUNE);
}

} // namespace

void DeepSeaWallpaper::prepare(Size size) {
    height_ = size.height;
    for (int col = 0; col < size.width; ++col) {
        const double across = static_cast<double>(col) / size.width;
        const double seabed = SEABED + 0.035 * std::sin(across * 5.0 + 1.0) + 0.015 * std::sin(across * 13.0);
        // Appends, so a second call would leave more columns than a row has pixels.
        columns_.push_back({across - LIGHT_ACROSS, seabed});
    }
}

void DeepSeaWallpaper::paint_row(Canvas& canvas, int row) const {
    const double down = static_cast<double>(row) / height_;
    const double light_left = std::exp(-down * 2.1);
    const double red = 22 - 20 * down, green = 150 - 140 * down * (1.6 - 0.6 * down), blue = 176 - 132 * down;
    std::ranges::transform(columns_, canvas.row(row).begin(), [&](const Column& column) {
        // LIGHT_ABOVE keeps the divisor above 0 in row 0.
        const double light = rays(column.beside_light / (down + LIGHT_ABOVE)) * light_left;
        const double dusk = seabed_shade(column.seabed, down);
        const auto level = [&](double water, int tint) { return saturate<uint8_t>((water + light * tint) * dusk); };
        return Gfx::rgb(level(red, 70), level(green, 120), level(blue, 90));
    });
}

void DeepSeaWallpaper::paint_details(Canvas& canvas) const {
    Dice dice(BUBBLE_SEED);
    const int unit = std::max(canvas.h() / 180, 1);
    for (int bubble = 0; bubble < canvas.w() / COLUMNS_PER_BUBBLE; ++bubble) {
        const Point center{dice.roll(canvas.w()), dice.between(canvas.h() / 5, canvas.h() * 9 / 10)};
        const int radius = dice.between(unit, unit * 3);
        canvas.circle(center, radius, BUBBLE_COLOR);
        canvas.circle(center.moved(-radius / 3, -radius / 3), std::max(radius / 3, 1), HIGHLIGHT_COLOR);
    }
}
