#pragma once

#include "apps/games/checkers/checkers_board.h"
#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"

// Draws the round things of the draughts board, sized for its cells.
class CheckersArt {
public:
    static constexpr Color RED_DISC = Theme::ACCENT, BLACK_DISC = 0xFF161821;

    CheckersArt(Canvas& canvas, int cell_size)
        : canvas_(canvas), cell_(cell_size), radius_(std::max(cell_size * 36 / 100, 2)) {}

    void draw_piece_shape(CheckersPiece piece, Point center, bool selected) const;
    void draw_step_hint(Point center) const;
    void draw_capture_hint(Point center) const;
    // A flash on a captured square, which grows and fades while the hop goes from 0 to 1.
    void draw_capture_pop(Point center, double progress) const;

private:
    int body_radius() const { return std::max(radius_ - std::max(radius_ / 7, 2), 1); }
    void draw_king_mark(Point center, Color disc) const;
    void draw_king_ring(Point center, int outer, int thickness, Color disc) const;

    Canvas& canvas_;
    int cell_;
    int radius_;
};
