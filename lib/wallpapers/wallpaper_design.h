#pragma once

#include <span>
#include <string_view>

#include "lib/gfx/canvas.h"

// A wallpaper that is painted row by row, so that the work can be spread over many frames. The picture depends on
// nothing but its size.
class WallpaperDesign {
public:
    virtual ~WallpaperDesign() = default;

    // The opaque colour at a position from 0 to 256 along two or more evenly spaced colours.
    static Color ramp(std::span<const Color> colors, int position);

    virtual std::string_view name() const = 0;
    // A design that is costly per pixel has its rows painted at a half or a quarter of the size and stretched.
    virtual int divisor() const { return 1; }
    // Called once, before the rows, with the size of the canvas that they go into.
    virtual void prepare(Size size) = 0;
    // Makes every pixel of the row opaque.
    virtual void paint_row(Canvas& canvas, int row) const = 0;
    // Adds what must stay sharp to the full-size picture.
    virtual void paint_details(Canvas&) const {}
};
