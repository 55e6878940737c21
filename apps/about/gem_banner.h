#pragma once

#include "lib/gfx/canvas.h"

// The strip across the top of About and Welcome: the gem on a glow of the accent colour.
struct GemBanner {
    int height;
    Point gem_center;
    int gem_size;

    void draw(Canvas& canvas) const;
};
