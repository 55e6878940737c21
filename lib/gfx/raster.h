#pragma once

#include <span>
#include <vector>

#include "lib/gfx/color.h"
#include "lib/gfx/geometry.h"

// Which way a gradient runs.
struct GradientOptions {
    bool horizontal = false;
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
    void clip(Rect area);

    Color get(int x, int y) const { return bounds().contains(x, y) ? *at(x, y) : 0; }
    void plot(int x, int y, Color color, int coverage);
    void clear(Color color);
    void fill(Rect area, Color color);
    void grad(Rect area, Color from, Color to, GradientOptions options);

private:
    void swap(Raster& other) noexcept;

    Size size_;
    std::vector<Color> px_;
    Rect clip_;
};
