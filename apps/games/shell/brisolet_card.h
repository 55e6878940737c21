#pragma once

#include <string>
#include <vector>

#include "lib/desktop/app.h"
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
    // The name and the blurb of a card, or the name of a row, as drawn, inside the control `owner`.
    std::vector<App::LayoutBox> text_boxes(Rect resting_place, bool compact, const std::string& owner) const;

private:
    struct Line {
        std::string text;
        Point corner;
        FontId font;
        Color color;
    };

    Rect lifted(Rect resting_place) const { return resting_place.moved(0, -(hovered ? 2 : focused)); }
    std::vector<Line> lines(Rect resting_place, bool compact) const;
    bool lit() const { return hovered || focused; }
    Color fill() const;
    Color border() const;
    void draw_edge(Canvas& canvas, Rect stripe) const;
    void draw_badge(Canvas& canvas, Point center, int radius) const;
};
