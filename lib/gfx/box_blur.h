#pragma once

#include "lib/gfx/raster.h"

// Softens all of a raster in place, leaving its alpha bytes alone. Three box filters in each direction look Gaussian,
// and running sums make the cost the same for every radius. A negative radius raises ArgumentError.
void box_blur(Raster& raster, int radius);

// The same blur a row or a column at a time, for work that is paused between them.
class BoxBlur {
public:
    // A negative radius raises ArgumentError.
    BoxBlur(Raster& raster, int radius);

    // Blurs the next row or column of the current pass, and answers whether there are more.
    bool step();

private:
    Raster& raster_;
    int radius_;
    int pass_ = 0, at_ = 0;
    bool columns_ = false;
    std::vector<Color> before_;
};

// A blur of a copy of a raster, which is put in place at once: what else looks at the raster between two steps sees it
// as it was, and never half blurred.
class BlurAside {
public:
    BlurAside(const Raster& raster, int radius) : copy_(raster), blur_(copy_, radius) {}

    bool step() { return blur_.step(); }
    // Over the raster's pixels, if it still has the size that it had. Nothing of its clip is asked.
    void put_in_place(std::span<Color> pixels, Size size) const;

private:
    Raster copy_;
    BoxBlur blur_;
};
