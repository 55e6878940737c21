#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/games/chess/chess_controls.h"
#include "apps/games/chess/chess_game.h"
#include "lib/gfx/canvas.h"
#include "lib/ui/ui.h"

// Paints the chess window: the status, the board, the footer and the promotion chooser.
class ChessPainter {
public:
    ChessPainter(Canvas& canvas, const ChessGame& game, const ChessControls& controls)
        : canvas_(canvas), game_(game), controls_(controls), layout_(canvas.size()) {}

    static std::string status_text(const ChessGame& game);
    // While a pawn waits for its promotion: the panel's caption, if it has room for one, and each button's label as
    // it is drawn.
    static std::optional<UI::PlacedText> promotion_caption(const ChessLayout& layout);
    static std::vector<std::string_view> promotion_labels(const ChessLayout& layout, const ChessGame& game);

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
