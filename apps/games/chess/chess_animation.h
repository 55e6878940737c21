#pragma once

#include "apps/games/chess/chess_state.h"
#include "lib/platform/hw.h"

// A move on its way across the board. The position has already changed, so this keeps the board as it was before.
struct ChessAnimation {
    static constexpr int DURATION = 18;

    ChessState before;
    ChessMove move;
    Ticks started;

    bool done(Ticks now) const { return now - started >= DURATION; }
    // From 0 to 256, quickly at first.
    int eased(Ticks now) const;
    // Whether the piece that the position has on the square is still on its way there.
    bool lands_on(int square) const;
};
