#pragma once

#include <vector>

#include "lib/gfx/canvas.h"

// An anti-aliased circular band that shows a share. Its geometry is worked out once, so drawing it only plots pixels.
class TimerRing {
public:
    // The radius is that of the outer edge.
    TimerRing(int radius, int thickness);

    // The share, 0 to 1 clockwise from twelve, is in the colour and the rest in the theme's border colour.
    void draw(Canvas& canvas, Point center, double share, Color color) const;

private:
    struct Pixel {
        Point offset;
        double angle;
        int coverage;
    };

    std::vector<Pixel> pixels_;
};
