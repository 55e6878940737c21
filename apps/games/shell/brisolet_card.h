#pragma once

#include "lib/gfx/canvas.h"

// One game as the launcher shows it, with its icon, its name and the badge of its number key.
class BrisoletCard {
public:
    int index;
    bool hovered;
    bool focused;

    void draw_card(Canvas& canvas, Rect resting_place) const;
    // The compact form.
    void draw_row(Canvas& canvas, Rect row) const;

private:
    bool lit() const { return hovered || focused; }
    Color fill() const;
    Color border() const;
    void draw_edge(Canvas& canvas, Rect stripe) const;
    void draw_badge(Canvas& canvas, Point center, int radius) const;
};
