#pragma once

#include "apps/games/theseus/theseus_rules.h"
#include "lib/gfx/canvas.h"

// The mouse from above. The larger the cell it has to fit, the more of its features are drawn.
class TheseusMouseFigure {
public:
    TheseusMouseFigure(Point center, TheseusRules::Direction heading, int cell_size);

    void draw(Canvas& canvas) const;

private:
    // A point so far ahead of the mouse's centre and to its right.
    Point at(int ahead, int right = 0) const;
    int nose_radius() const { return std::max(radius_ / 3, 2); }

    void draw_tail(Canvas& canvas) const;
    void draw_ears(Canvas& canvas) const;
    void draw_arrow(Canvas& canvas) const;
    void draw_snout(Canvas& canvas) const;
    void draw_eyes(Canvas& canvas) const;

    Point center_, forward_;
    int size_, radius_;
    Color dark_, light_;
};
