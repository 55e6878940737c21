#include "lib/wallpapers/sunset_peaks.h"

#include <algorithm>

namespace {

constexpr Color SKY[] = {0xFF1A1038, 0xFF3A1D5C, 0xFF7A2F72, 0xFFD24D6E, 0xFFFF9050, 0xFFFFD082};
constexpr Color SUN_COLOR = 0xFFFFF3CF, GLOW_COLOR = 0xFFFFC46B, STAR_COLOR = 0xFFFFF4E6;
constexpr int HORIZON = 82;    // in percent of the height
constexpr int FULL_GLOW = 210; // of 256
constexpr int RANGE_SEED = 48611, STAR_SEED = 90210, COLUMNS_PER_STAR = 12;

// The nearest first, which is the order in which they take their turns at the dice.
constexpr MountainRange::Style RANGES[] = {
    {.lit = 0x3A1B45, .shade = 0x1D0F2C, .base = 0x100818, .valleys = 98, .height = 26, .width = 30},
    {.lit = 0x8A3566, .shade = 0x4E2356, .base = 0x2E163F, .valleys = 86, .height = 28, .width = 24},
    {.lit = 0xE0707A, .shade = 0xA04C78, .base = 0x8A4474, .valleys = 76, .height = 20, .width = 17},
};

} // namespace

void SunsetPeaksWallpaper::prepare(Size size) {
    height_ = size.height;
    sun_ = {size.width * 64 / 100, size.height * 60 / 100};
    sun_radius_ = std::max(size.height * 9 / 100, 1);
    Dice dice(RANGE_SEED);
    for (const MountainRange::Style& style : RANGES)
        ranges_.emplace(ranges_.begin(), style, size, sun_.x, dice);
}

void SunsetPeaksWallpaper::paint_row(Canvas& canvas, int row) const {
    const Color sky = ramp(SKY, row * 256 * 100 / (height_ * HORIZON));
    const std::span<Color> pixels = canvas.row(row);
    for (int col = 0; col < count_of(pixels); ++col)
        pixels[col] = Gfx::opaque(mountains_over(sky_color(sky, Point{col, row} - sun_), col, row));
}

// Near the disc's edge r * r - d * d is close to 2 * r * (r - d), which gives a soft pixel there without a root.
Color SunsetPeaksWallpaper::sky_color(Color sky, Point from_sun) const {
    const int distance2 = from_sun.x * from_sun.x + from_sun.y * from_sun.y, radius2 = sun_radius_ * sun_radius_;
    const Color glowing = Gfx::lerp(sky, GLOW_COLOR, radius2 * FULL_GLOW / std::max(distance2, radius2));
    const int inside = radius2 - distance2;
    if (inside <= -sun_radius_)
        return glowing;
    return Gfx::lerp(glowing, SUN_COLOR, std::min((inside + sun_radius_) * 128 / sun_radius_, 256));
}

Color SunsetPeaksWallpaper::mountains_over(Color color, int col, int row) const {
    for (const MountainRange& range : ranges_)
        if (const int coverage = range.coverage(col, row); coverage > 0)
            color = Gfx::lerp(color, range.color_at(col, row), coverage);
    return color;
}

// The stars fade towards the bright part of the sky.
void SunsetPeaksWallpaper::paint_details(Canvas& canvas) const {
    Dice dice(STAR_SEED);
    const int band = std::max(canvas.h() * 3 / 10, 1);
    for (int star = 0; star < canvas.w() / COLUMNS_PER_STAR; ++star) {
        const Point place{dice.roll(canvas.w()), dice.roll(band)};
        const int fade = 255 - place.y * 255 / band;
        canvas.plot(place.x, place.y, Gfx::alpha(STAR_COLOR, dice.between(60, 200) * fade / 255));
    }
}
