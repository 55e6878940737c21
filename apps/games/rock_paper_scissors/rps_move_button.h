#pragma once

#include "apps/games/rock_paper_scissors/rps_rules.h"
#include "lib/gfx/canvas.h"

// The look of a move's button. The smaller it is, the more tightly its icon, name and letter are packed.
class RpsMoveButton {
public:
    RpsMove move;
    Rect box;
    bool hot;
    bool focused;

    void draw(Canvas& canvas) const;

private:
    Color fill() const;
    void draw_large(Canvas& canvas) const;
    void draw_compact(Canvas& canvas) const;
    void draw_tiny(Canvas& canvas) const;
};
