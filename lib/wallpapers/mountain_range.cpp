/*
 * Builds a ridge line once and then answers for single pixels from it. The constructor has
 * raise_mountains() roll mountains from left to right, and slope() writes the ridge's height and
 * the mountain's peak into the columns. color_at() reads that peak to choose the lit or the shaded
 * side, and expects a pixel that the ridge covers at least partly.
 */
#include "lib/wallpapers/mountain_range.h"

#include <algorithm>

namespace {

// How far the line between light and shade leans away from the sun, in 1/256 columns per row.
constexpr int SHADOW_SLANT = 90;
constexpr int DEEPEST_FADE = 200; // of 256

} // namespace

MountainRange::MountainRange(const Style& style, Size picture, int sun_x, Dice& dice)
    : style_(style), sun_x_(sun_x), fade_rows_(std::max(picture.height / 3, 1)), columns_(picture.width) {
    raise_mountains(dice, picture);
}

void MountainRange::raise_mountains(Dice& dice, Size picture) {
    const int base = picture.height * style_.valleys / 100, height = picture.height * style_.height / 100;
    const int width = picture.width * style_.width / 100;
    // A picture too small for a mountain gives rolls without sides, which would raise.
    const auto roll_up_to = [&](int limit) { return dice.roll(std::max(limit, 1)); };
    // Starts at or left of column 0, and each mountain begins where the last one ended, so no
    // column is left unset.
    Point left{-roll_up_to(width), base - roll_up_to(height / 4)};
    while (left.x < picture.width) {
        const Point peak{left.x + dice.between(width / 3, width * 2 / 3), base - dice.between(height / 2, height)};
        // At least one column beyond the peak, so the loop moves on even when width is 0.
        const Point right{std::max(left.x + dice.between(width * 3 / 4, width * 5 / 4), peak.x + 1),
                          base - roll_up_to(height / 4)};
        slope(left, peak, peak);
        slope(peak, right, peak);
        left = right;
    }
}

void MountainRange::slope(Point from, Point to, Point peak) {
    const Point run = to - from;
    // From row 100 up to row 90 over 20 columns, the column 5 after the start gets 25600 - 640 =
    // 24960, which is row 97.5.
    for (int col = std::max(from.x, 0); col < std::min(to.x, count_of(columns_)); ++col)
        columns_[col] = {from.y * 256 + floor_div(run.y * 256 * (col - from.x), run.x), peak};
}

Color MountainRange::color_at(int col, int row) const {
    const Point peak = columns_[col].peak;
    const int below = row - peak.y, lean = below * SHADOW_SLANT / 256;
    const bool lit = peak.x < sun_x_ ? col > peak.x - lean : col < peak.x + lean;
    return Gfx::lerp(lit ? style_.lit : style_.shade, style_.base, std::min(below * 256 / fade_rows_, DEEPEST_FADE));
}
