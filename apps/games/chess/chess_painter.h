#pragma once

#include <string>

#include "apps/games/chess/chess_controls.h"
#include "apps/games/chess/chess_game.h"
#include "lib/gfx/canvas.h"

// Paints the chess window: the status, the board, the footer and the promotion chooser.
class ChessPainter {
public:
    ChessPainter(Canvas& canvas, const ChessGame& game, const ChessControls& controls)
        : canvas_(canvas), game_(game), controls_(controls), layout_(canvas.size()) {}

    static std::string status_text(const ChessGame& game);

    void draw() const;

private:
    void draw_header() const;
    void draw_footer() const;
    void draw_promotion() const;
    std::string_view footer_hint() const;
    bool against_computer() const { return game_.mode() == ChessGame::Mode::COMPUTER; }

    Canvas& canvas_;
    const ChessGame& game_;
    const ChessControls& controls_;
    ChessLayout layout_;
};
