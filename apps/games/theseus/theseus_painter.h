#pragma once

#include "apps/games/theseus/theseus_game.h"
#include "apps/games/theseus/theseus_layout.h"
#include "lib/gfx/canvas.h"

// Paints one frame of the maze window: the status, the buttons and the hints around the board.
class TheseusPainter {
public:
    TheseusPainter(Canvas& canvas, const TheseusGame& game, TheseusHover hover)
        : canvas_(canvas), layout_(canvas.size()), game_(game), hover_(hover) {}

    // All but the About button, which lies above whatever else the window shows.
    void draw();
    void draw_about_button(bool panel_open) { draw_button(TheseusButton::ABOUT, "About", panel_open); }

private:
    void draw_button(TheseusButton button, std::string_view label, bool primary = false);
    void draw_line(int top, std::string_view text, Color color);
    void draw_status();
    void draw_stats();
    void draw_modes();
    void draw_options();
    void draw_actions();
    void draw_hints();

    Canvas& canvas_;
    TheseusLayout layout_;
    const TheseusGame& game_;
    TheseusHover hover_;
};
