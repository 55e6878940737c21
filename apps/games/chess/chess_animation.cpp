/*
 * Works out how far a move has come and which squares still await their piece.
 */
#include "apps/games/chess/chess_animation.h"

#include "apps/games/shell/fade.h"

int ChessAnimation::eased(Ticks now) const {
    // Squaring what is left slows the end: halfway, 128 is left, giving 256 - 64 = 192.
    const int left = Fade::DONE - Fade::linear(now - started, DURATION);
    return Fade::DONE - left * left / Fade::DONE;
}

bool ChessAnimation::lands_on(int square) const {
    // Castling moves two pieces, so the rook's target counts too.
    const auto rook = move.rook_move();
    return square == move.to || (rook && square == rook->to);
}
