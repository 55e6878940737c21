#pragma once

#include <vector>

#include "lib/base/dice.h"
#include "lib/gfx/color.h"
#include "lib/gfx/geometry.h"

// A ridge across the picture, of mountains that are lit on the sun's side and darken downwards.
class MountainRange {
public:
    struct Style {
        Color lit, shade, base;
        // In percent of the picture: the valleys' row, how far the peaks rise above it, and a mountain's width.
        int valleys, height, width;
    };

    MountainRange(const Style& style, Size picture, int sun_x, Dice& dice);

    // How much of the pixel lies under the ridge, 0 to 256.
    int coverage(int col, int row) const { return std::clamp((row + 1) * 256 - columns_[col].ridge, 0, 256); }
    Color color_at(int col, int row) const;

private:
    struct Column {
        int ridge;  // in 1/256 rows
        Point peak; // of the mountain that the column belongs to
    };

    void raise_mountains(Dice& dice, Size picture);
    void slope(Point from, Point to, Point peak);

    Style style_;
    int sun_x_;
    int fade_rows_;
    std::vector<Column> columns_;
};
