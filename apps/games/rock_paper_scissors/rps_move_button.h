#pragma once

#include "apps/games/rock_paper_scissors/rps_pen.h"
#include "apps/games/rock_paper_scissors/rps_rules.h"

// The look of a move's button. The smaller it is, the more tightly its icon, name and letter are packed.
class RpsMoveButton {
public:
    RpsMove move;
    Rect box;
    bool hot;
    bool focused;

    void draw(RpsPen& pen) const;

private:
    Color fill() const;
    std::string name(std::string_view part) const;
    void draw_large(RpsPen& pen) const;
    void draw_compact(RpsPen& pen) const;
    void draw_tiny(RpsPen& pen) const;
    void draw_name_over_letter(RpsPen& pen, int left, int room, FontId letter_font) const;
};
