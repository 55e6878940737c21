#pragma once

#include "apps/games/tic_tac_toe/tic_tac_toe_round.h"
#include "lib/gfx/canvas.h"

// The look of the two tic-tac-toe marks.
namespace TicTacToeArt {

constexpr Color MARK_X_COLOR = 0xFFFF6B95, MARK_O_COLOR = 0xFF4C9AFF;

constexpr Color mark_color(TicTacToeRound::Mark mark) {
    return mark == TicTacToeRound::Mark::X ? MARK_X_COLOR : MARK_O_COLOR;
}

struct Look {
    int half; // how far the mark reaches from its centre
    int alpha;
    Color fill; // of the cell, with which an O is hollowed out
};

void mark(Canvas& canvas, TicTacToeRound::Mark mark, Point center, Look look);

} // namespace TicTacToeArt
