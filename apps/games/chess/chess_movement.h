#pragma once

#include "apps/games/chess/chess_state.h"

// How the chess pieces move and what they attack.
namespace ChessMovement {

// The moves of the side to move, whatever becomes of its king. The computer breaks ties by their order.
ChessMoves generate_pseudo_legal_moves(const ChessState& state);

bool square_attacked(const ChessState& state, int square, ChessColor attacker);

} // namespace ChessMovement
