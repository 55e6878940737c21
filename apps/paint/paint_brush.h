#pragma once

#include "lib/gfx/canvas.h"

// A round brush with hard edges. Every shape is a trail of its discs.
struct PaintBrush {
    int radius;
    Color color;

    void stamp(Canvas& canvas, Point center) const;
    void stroke(Canvas& canvas, Point from, Point to) const;
    // Outlines, between two opposite corners.
    void rectangle(Canvas& canvas, Point from, Point to) const;
    void ellipse(Canvas& canvas, Point from, Point to) const;

    // Recolours the pixels of the seed's colour that are joined to it by their edges, whatever the clip.
    static void flood_fill(Canvas& canvas, Point seed, Color color);
};
