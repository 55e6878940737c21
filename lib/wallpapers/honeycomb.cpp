/*
 * Finds the closest centre of a hexagonal grid for each pixel and colours the pixel by that cell
 * and by its place in it. prepare() sets the spacing and row height that the other methods divide
 * by, so it comes first. paint_row() asks for a new tone() only when the centre changes, and
 * shaded() adds gap, soft edge and light.
 */
#include "lib/wallpapers/honeycomb.h"

#include <algorithm>
#include <optional>

namespace {

constexpr Color COLORS[] = {0xFF191536, 0xFF2C1A55, 0xFF55206A, 0xFF8E1F55, 0xFFB3244F};
constexpr Color GAP_COLOR = 0xFF0C0A1A, GEM_COLOR = 0xFFF0336B;
constexpr int SQRT3_HALF = 222; // in 1/256
constexpr int CELLS_ACROSS = 20, SMALLEST_CELL = 6, CELLS_PER_GEM = 11;
constexpr int SOFT_EDGE = 4; // in half pixels

int squared_length(Point offset) {
    return offset.x * offset.x + offset.y * offset.y;
}

} // namespace

void HoneycombWallpaper::prepare(Size size) {
    size_ = size;
    // At least 6, which keeps row_height_ at 5 or more and so never 0 as a divisor.
    spacing_ = std::max(size.width / CELLS_ACROSS, SMALLEST_CELL);
    row_height_ = spacing_ * SQRT3_HALF / 256;
}

void HoneycombWallpaper::paint_row(Canvas& canvas, int row) const {
    std::optional<Point> cell;
    Color cell_tone = 0;
    for (Point place{0, row}; Color & pixel : canvas.row(row)) {
        if (const Point centre = nearest_centre(place); centre != cell) {
            cell = centre;
            cell_tone = tone(centre);
        }
        pixel = Gfx::opaque(shaded(cell_tone, place - *cell));
        ++place.x;
    }
}

Point HoneycombWallpaper::nearest_centre(Point pixel) const {
    const int cell_row = pixel.y / row_height_;
    // The pixel lies between these two rows of centres, so the closest of each are the only
    // candidates.
    const Point upper = centre_in_row(pixel.x, cell_row), lower = centre_in_row(pixel.x, cell_row + 1);
    return squared_length(pixel - upper) <= squared_length(pixel - lower) ? upper : lower;
}

// Odd rows are shifted by half a cell.
Point HoneycombWallpaper::centre_in_row(int x, int cell_row) const {
    const int shift = cell_row % 2 * (spacing_ / 2);
    // Rounds to the nearest centre: with a spacing of 40, x = 50 gives 40 in an even row and 60 in
    // an odd one.
    return {(x - shift + spacing_ / 2) / spacing_ * spacing_ + shift, cell_row * row_height_};
}

Color HoneycombWallpaper::tone(Point centre) const {
    const Color color = ramp(COLORS, (centre.x * 256 / size_.width + centre.y * 256 / size_.height) / 2);
    // Depends on the cell alone, so a cell keeps its tone from one pixel row to the next.
    const uint16_t scramble = centre.x * 73856093u ^ centre.y / row_height_ * 19349663u;
    if (scramble % CELLS_PER_GEM == 0)
        return Gfx::lerp(color, GEM_COLOR, 150);
    return Gfx::lerp(color, scramble % 2 ? Gfx::WHITE : Gfx::BLACK, (scramble >> 4) % 36);
}

Color HoneycombWallpaper::shaded(Color tone, Point offset) const {
    const int dx = std::abs(offset.x), dy = std::abs(offset.y);
    // Twice the distance to the nearest side: with a spacing of 40 it is 40 at the centre and 0 at
    // dx = 20, dy = 0.
    const int inset = spacing_ - std::max(dx * 2, dx + dy * 2 * SQRT3_HALF / 256);
    if (inset < 1)
        return GAP_COLOR;
    const Color lit = offset.y < 0 ? Gfx::lerp(tone, Gfx::WHITE, dy * 28 / spacing_)
                                   : Gfx::lerp(tone, Gfx::BLACK, dy * 60 / spacing_);
    return inset < SOFT_EDGE ? Gfx::lerp(GAP_COLOR, lit, inset * 256 / SOFT_EDGE) : lit;
}
