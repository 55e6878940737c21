#pragma once

#include <cstdint>
#include <vector>

#include "lib/gfx/geometry.h"

// One rendered glyph. Its box is measured from the pen at the top of the line.
struct GlyphImage {
    int advance = 0;
    Rect box;
    std::vector<uint8_t> coverage;

    // Fills a box with ink(x, y).
    template <typename Ink>
    static GlyphImage draw(int advance, Rect box, Ink ink) {
        GlyphImage image{advance, box};
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left(); x < box.right(); ++x)
                image.coverage.push_back(static_cast<uint8_t>(ink(x, y)));
        return image;
    }

    uint8_t at(int x, int y) const {
        return box.contains(x, y) ? coverage[(y - box.top()) * box.width() + x - box.left()] : 0;
    }
};
