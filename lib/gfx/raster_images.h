#pragma once

#include <limits>

#include "lib/gfx/raster.h"

// The part of a source to draw, and how. Without options all of it is copied as it is, alpha bytes included.
struct BlitOptions {
    static constexpr int ALL = std::numeric_limits<int>::min();

    int sx = 0, sy = 0;
    int w = ALL, h = ALL;   // ALL is the source's full width or height
    int alpha = 255;        // fades all of it
    bool per_pixel = false; // blends by each source pixel's own alpha
};

enum class RoundCorners { NONE = 0, TOP = 1, BOTTOM = 2, ALL = 3 };

// Puts the pixels of one raster onto another, or onto itself: then each is read just before it is written.
namespace RasterImages {

void blit(Raster& target, const Raster& source, Point place, const BlitOptions& options);
void blit_round(Raster& target, const Raster& source, Point place, int radius, RoundCorners which);
void copy_area(Raster& target, const Raster& source, Rect area);
void copy_round(Raster& target, const Raster& source, Rect area, int radius);
void scale(Raster& target, const Raster& source, Rect area);

} // namespace RasterImages
