#pragma once

#include "lib/gfx/canvas.h"

// Draws a figure of the mice game in the figure's own coordinates, which count from the middle of its cell.
struct SkerritPen {
    // Below this size a figure is a mere dot.
    static constexpr int SMALLEST_FIGURE = 8;
    // Most figures are mirrored: left, then right.
    static constexpr int SIDES[] = {-1, 1};

    Canvas& canvas;
    Point center;
    int size;

    static SkerritPen in(Canvas& canvas, Rect square) { return {canvas, square.center(), square.width()}; }
    SkerritPen moved(int dx, int dy) const { return {canvas, center.moved(dx, dy), size}; }

    bool is_tiny() const { return size < SMALLEST_FIGURE; }
    // A fraction of the cell's side.
    int part(int divisor, int at_least) const { return std::max(size / divisor, at_least); }

    void disc(Point at, int radius, Color color) const { canvas.circle(center + at, radius, color); }
    void fill(Point corner, Size extent, Color color) const { canvas.fill(Rect::at(center + corner, extent), color); }
    void rrect(Point corner, Size extent, int radius, Color color) const {
        canvas.rrect(Rect::at(center + corner, extent), radius, color);
    }
    void line(Point from, Point to, Color color) const { canvas.line(center + from, center + to, color); }
    void tri(Point a, Point b, Point c, Color color) const { canvas.tri(center + a, center + b, center + c, color); }

    void dot(Color color) const { disc({}, part(3, 1), color); }
    // Two discs, so far to the left and to the right.
    void disc_pair(Point right, int radius, Color color) const {
        disc({-right.x, right.y}, radius, color);
        disc(right, radius, color);
    }
};
