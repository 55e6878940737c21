#pragma once

#include "lib/gfx/raster.h"

// Softens all of a raster in place, leaving its alpha bytes alone. Three box filters in each direction look Gaussian,
// and running sums make the cost the same for every radius. A negative radius raises ArgumentError.
void box_blur(Raster& raster, int radius);
