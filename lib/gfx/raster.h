#pragma once

#include <span>
#include <vector>

#include "lib/gfx/color.h"
#include "lib/gfx/geometry.h"

// Which way a gradient runs.
struct GradientOptions {
    bool horizontal = false;
};

// A place on its way to being clipped, as far off as the caller's numbers go.
struct WidePoint {
    int64_t x, y;

    constexpr WidePoint(int64_t x, int64_t y) : x(x), y(y) {}
    constexpr WidePoint(Point point) : x(point.x), y(point.y) {}
};

// A rectangle by its edges, in numbers wide enough for the edges of any 64-bit corner and size, and for the box of a
// circle of any 64-bit radius around any 64-bit centre.
struct WideEdges {
    Wide left, top, right, bottom;

    WideEdges inset(Wide dx, Wide dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }

    // The part inside a rectangle of a raster; nothing where the edges cross.
    Rect cut_to(Rect limit) const {
        const auto column = [&](Wide at) { return int(std::clamp<Wide>(at, limit.left(), limit.right())); };
        const auto row = [&](Wide at) { return int(std::clamp<Wide>(at, limit.top(), limit.bottom())); };
        return Rect::between(column(left), row(top), column(right), row(bottom));
    }
};

// A rectangle on its way to being clipped. Sums of the caller's numbers fit here, so shapes are cut exactly; its own
// edges are found in wider numbers still, so that any 64-bit corner and size are cut exactly.
struct WideRect {
    int64_t x, y, w, h;

    static WideRect from(Rect area) { return {area.left(), area.top(), area.width(), area.height()}; }
    WideRect inset(int64_t dx, int64_t dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    WideEdges edges() const { return {x, y, Wide{x} + w, Wide{y} + h}; }

    // The part inside a rectangle of a raster.
    Rect cut_to(Rect limit) const { return edges().cut_to(limit); }
};

// A block of pixels in ordinary memory, row by row, with the clip rectangle that drawing stays inside.
class Raster {
public:
    static constexpr int MAX_PIXELS = 4096 * 4096;

    Raster() = default;
    // Every pixel is the colour as given, alpha included. A negative or too large size raises ArgumentError.
    Raster(Size size, Color color);
    Raster(const Raster&) = default;
    // What is moved from is left without pixels.
    Raster(Raster&& other) noexcept { swap(other); }
    Raster& operator=(Raster other) noexcept {
        swap(other);
        return *this;
    }

    int w() const { return size_.width; }
    int h() const { return size_.height; }
    Size size() const { return size_; }
    Rect bounds() const { return Rect::of(size_); }
    std::span<Color> px() { return px_; }
    std::span<const Color> px() const { return px_; }

    // The pixels from a place inside the surface onward. Nothing is checked.
    Color* at(int x, int y) { return px_.data() + y * w() + x; }
    const Color* at(int x, int y) const { return px_.data() + y * w() + x; }

    Rect clip_rect() const { return clip_; }
    void clip(Rect area) { clip_ = WideRect::from(area).cut_to(bounds()); }
    Rect visible(const WideRect& area) const { return area.cut_to(clip_); }

    Color get(int x, int y) const { return bounds().contains(x, y) ? *at(x, y) : 0; }
    void plot(int x, int y, Color color, int coverage);
    void clear(Color color);
    void fill(const WideRect& area, Color color);
    // The same for an area whose edges are ints, which are cut to the clip without wider numbers.
    void fill(Rect area, Color color);
    void grad(const WideRect& area, Color from, Color to, GradientOptions options);

private:
    void swap(Raster& other) noexcept;

    Size size_;
    std::vector<Color> px_;
    Rect clip_;
};
