/*
 * Owns a block of pixels and draws plain shapes into it. Fills and gradients cut their area to the
 * clip once, then hand whole rows to PixelRuns, which checks nothing. That is sound because the
 * clip never reaches past the bounds.
 */
#include "lib/gfx/raster.h"

#include "lib/base/error.h"
#include "lib/gfx/pixel_runs.h"

namespace {

int checked_pixel_count(Size size) {
    if (size.width < 0 || size.height < 0)
        throw ArgumentError("negative array size");
    // The sides are tested as well as the area, so 20000000 x 0 is refused although its area is 0.
    // Past this check the int product below cannot overflow.
    if (std::max<int64_t>({size.width, size.height, Rect::of(size).area()}) > Raster::MAX_PIXELS)
        throw ArgumentError("a canvas of {} x {} pixels is too large", size.width, size.height);
    return size.width * size.height;
}

// Steps of any 64-bit gradient, worked out exactly.
Color gradient_step(Color from, Color to, Wide step, int64_t steps) {
    // The last step gets the full 256: five steps weigh 0, 64, 128, 192, 256. A single step would
    // divide by zero, so it takes 0.
    return Gfx::mix256(from, to, steps > 1 ? static_cast<int>(step * 256 / (steps - 1)) : 0);
}

} // namespace

// bounds() reads size_, which is declared, and so set, before clip_.
Raster::Raster(Size size, Color color) : size_(size), px_(checked_pixel_count(size), color), clip_(bounds()) {}

void Raster::swap(Raster& other) noexcept {
    std::swap(size_, other.size_);
    std::swap(px_, other.px_);
    std::swap(clip_, other.clip_);
}

void Raster::plot(int x, int y, Color color, int coverage) {
    if (clip_.contains(x, y))
        *at(x, y) = Gfx::over(*at(x, y), color, saturate<int>(int64_t{coverage} * Gfx::alpha_of(color) / 255));
}

// Ignores the clip.
void Raster::clear(Color color) {
    PixelRuns::fill(px_.data(), count_of(px_), Gfx::opaque(color));
}

void Raster::fill(const WideRect& area, Color color) {
    fill(visible(area), color);
}

// Where the edges overlap, the intersection is the part that visible() finds; and a part inside the clip is its own.
void Raster::fill(Rect area, Color color) {
    const Rect part = area.intersection(clip_);
    if (part.empty())
        return;
    for (int y = part.top(); y < part.bottom(); ++y)
        PixelRuns::paint(at(part.left(), y), part.width(), color);
}

void Raster::grad(const WideRect& area, Color from, Color to, GradientOptions options) {
    const Rect part = visible(area);
    if (part.empty())
        return;
    if (!options.horizontal) {
        // Steps count from the area's own edge, so a clip crops the gradient without shifting its
        // colours.
        for (int y = part.top(); y < part.bottom(); ++y)
            PixelRuns::paint(at(part.left(), y), part.width(), gradient_step(from, to, Wide{y} - area.y, area.h));
        return;
    }
    // Every row shares these colours, so they are worked out once.
    std::vector<Color> colors(part.width());
    for (int i = 0; i < part.width(); ++i)
        colors[i] = gradient_step(from, to, Wide{part.left()} + i - area.x, area.w);
    for (int y = part.top(); y < part.bottom(); ++y)
        PixelRuns::blend_per_pixel(at(part.left(), y), colors.data(), part.width(), 255);
}
