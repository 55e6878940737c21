#pragma once

#include "lib/gfx/pace.h"
#include "lib/gfx/raster.h"

// Rounded rectangles, shadows, lines and triangles on a raster.
namespace RasterShapes {

// The radius is cut to half of each side; without a positive one this is a plain fill. A program's call passes a pace,
// which large corners call between their rows.
void rrect(Raster& raster, const WideRect& area, int64_t radius, Color color, Gfx::Pace pace = nullptr);
// The same with a box from center - radius to center + radius, which may pass what 64 bits hold.
void circle(Raster& raster, WidePoint center, int64_t radius, Color color, Gfx::Pace pace = nullptr);
// The radius is used as it is; with a negative one nothing is drawn.
void rrect_line(Raster& raster, const WideRect& area, int64_t radius, Color color);
// With a negative radius nothing is drawn; a negative size raises ArgumentError.
void shadow(Raster& raster, const WideRect& area, int radius, int size, int alpha);

// The ends may lie anywhere that 64 bits reach: what shows is what the same line drawn near shows.
void line(Raster& raster, WidePoint from, WidePoint to, Color color);
// Every pixel whose centre lies inside or on an edge, with corners anywhere that 64 bits reach.
void tri(Raster& raster, WidePoint a, WidePoint b, WidePoint c, Color color);

} // namespace RasterShapes
