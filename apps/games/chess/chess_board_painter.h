#pragma once

#include "apps/games/chess/chess_controls.h"
#include "apps/games/chess/chess_game.h"
#include "lib/gfx/canvas.h"

// Paints the chess board of one moment: the tinted squares, the pieces, the move hints and the move under way.
class ChessBoardPainter {
public:
    ChessBoardPainter(Canvas& canvas, const ChessGame& game, const ChessLayout& layout, const ChessControls& controls);

    void draw_board() const;

private:
    void draw_square(int square) const;
    Color square_fill(int square) const;
    void draw_hint(Rect cell, const ChessMove& move) const;
    void draw_coordinates() const;
    void draw_animation() const;
    void draw_captured_piece(int square, int eased) const;
    void draw_tween_piece(const ChessMove& move, int eased) const;

    Canvas& canvas_;
    const ChessGame& game_;
    const ChessLayout& layout_;
    Ticks now_;
    const ChessAnimation* animation_ = nullptr;
    ChessMoves hints_;
    std::optional<int> cursor_square_;
    std::optional<int> hot_square_;
    std::optional<int> check_square_;
};
