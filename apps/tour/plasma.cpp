/*
 * Draws a moving colour pattern from two tables, sines and colours, filled once in the
 * constructor. For each cell, draw_row() adds up four waves, shifts the sum by the time and looks
 * up a colour. draw() computes one row of pixels per row of cells and copies it downwards.
 */
#include "apps/tour/plasma.h"

#include <numbers>

namespace {

double radians(int angle) {
    return angle * std::numbers::pi / (Plasma::TURN / 2);
}

int swing(int amplitude, double angle) {
    return static_cast<int>(amplitude * std::sin(angle));
}

} // namespace

Plasma::Plasma() {
    for (int index = 0; index < TURN; ++index) {
        sine_[index] = static_cast<int8_t>(round_to_int(AMPLITUDE * std::sin(radians(index))));
        palette_[index] = palette_color(index);
    }
}

Color Plasma::palette_color(int index) {
    const double angle = radians(index);
    // The channels stay within a byte: red 62 to 254, green 0 to 72, blue 40 to 168. Whole
    // multiples of the angle let the palette's end run into its start.
    return Gfx::rgb(158 + swing(96, angle), 36 + swing(36, 2 * angle + 1.0), 104 + swing(64, angle + 2.5));
}

void Plasma::draw(Canvas& canvas, int cell, Ticks time) const {
    for (int y = 0; y < canvas.h(); ++y) {
        // With cells of 4, rows 0, 4 and 8 are computed and those between copy the row above, so
        // the order must be top to bottom. The cell size must not be zero.
        if (y % cell == 0)
            draw_row(canvas.row(y), y, cell, time);
        else
            std::ranges::copy(canvas.row(y - 1), canvas.row(y).begin());
    }
}

void Plasma::draw_row(std::span<Color> pixels, int y, int cell, Ticks time) const {
    const int width = count_of(pixels), down = sine(2 * y - 3 * time);
    for (int x = 0; x < width; x += cell) {
        const int across = sine(3 * x / 2 + 2 * time);
        const int slanted = sine(x + y + 4 * time);
        const int bent = sine(floor_div(across, 2) + 3 * y / 2 + time);
        // The cast wraps around: a sum of -30 at time 10 gives -15 + 10 = -5, which becomes 251.
        const auto index = static_cast<uint8_t>(floor_div(across + down + slanted + bent, 2) + time);
        // The last cell is cut at the edge: at width 10 with cells of 4, the one at x = 8 fills 2
        // pixels.
        std::ranges::fill(pixels.subspan(x, std::min(cell, width - x)), palette_[index]);
    }
}
