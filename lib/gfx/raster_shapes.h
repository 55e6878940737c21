#pragma once

#include "lib/gfx/raster.h"

// Rounded rectangles, shadows, lines and triangles on a raster.
namespace RasterShapes {

// The radius is cut to half of each side; without a positive one this is a plain fill.
void rrect(Raster& raster, const WideRect& area, int radius, Color color);
// The radius is used as it is; with a negative one nothing is drawn.
void rrect_line(Raster& raster, Rect area, int radius, Color color);
// With a negative radius nothing is drawn; a negative size raises ArgumentError.
void shadow(Raster& raster, Rect area, int radius, int size, int alpha);

void line(Raster& raster, Point from, Point to, Color color);
// Every pixel whose centre lies inside or on an edge.
void tri(Raster& raster, Point a, Point b, Point c, Color color);

} // namespace RasterShapes
