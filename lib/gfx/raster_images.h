#pragma once

#include <optional>

#include "lib/gfx/raster.h"

// The part of a source to draw, and how. Without options all of it is copied as it is, alpha bytes included.
struct BlitOptions {
    int sx = 0, sy = 0;
    std::optional<int> w, h; // the source's own, unless given
    int alpha = 255;         // fades all of it
    bool per_pixel = false;  // blends by each source pixel's own alpha
};

enum class RoundCorners { NONE = 0, TOP = 1, BOTTOM = 2, ALL = 3 };

// Puts the pixels of one raster onto another, or onto itself: then each is read just before it is written.
namespace RasterImages {

void blit(Raster& target, const Raster& source, Point place, const BlitOptions& options);
void blit_round(Raster& target, const Raster& source, Point place, int radius, RoundCorners which);
// With a negative radius nothing is drawn.
void copy_round(Raster& target, const Raster& source, const WideRect& area, int64_t radius);
// Bilinear, in integers.
void scale(Raster& target, const Raster& source, const WideRect& area);

} // namespace RasterImages
