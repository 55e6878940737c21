/*
 * Declares a painter that combines a layout, a game and a hover into one picture through a single
 * public call, with a helper for each layer.
 */
#pragma once

#include "apps/games/theseus/theseus_game.h"
#include "apps/games/theseus/theseus_layout.h"
#include "lib/gfx/canvas.h"

// Paints the maze with everything in it.
class TheseusBoardPainter {
public:
    // Canvas, layout and game are held by reference and must outlive the painter. A temporary
    // layout lasts only to the end of the expression that builds it. The hover is copied.
    TheseusBoardPainter(Canvas& canvas, const TheseusLayout& layout, const TheseusGame& game, TheseusHover hover)
        : canvas_(canvas), layout_(layout), game_(game), hover_(hover) {}

    void draw();

private:
    Point center_of(TheseusCell cell) const { return layout_.cell_rect(cell).center(); }
    Point mouse_center() const;
    Color cell_color(TheseusCell cell) const;
    Color trail_color() const;
    Color memory_arrow_color(TheseusCell cell) const;

    void draw_trail();
    void draw_memory_arrows();
    void draw_wall_preview(TheseusWall wall);
    void draw_walls();
    void draw_markers();
    void draw_cursor();

    Canvas& canvas_;
    const TheseusLayout& layout_;
    const TheseusGame& game_;
    TheseusHover hover_;
};
