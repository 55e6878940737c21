#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lib/gfx/canvas.h"

// A label in a pill, one of a row of quick choices.
struct Chip {
    struct Row {
        Point origin;
        int height, padding, gap;
    };

    struct Look {
        bool chosen = false;
        bool hot = false; // under the pointer
    };

    std::string_view label;
    Rect box;

    // From left to right, each as wide as its label with the padding on both sides. They do not wrap.
    static std::vector<Chip> lay_out(std::span<const std::string_view> labels, const Row& row);

    void draw(Canvas& canvas, Look look) const;
};
