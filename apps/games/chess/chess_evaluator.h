#pragma once

#include "apps/games/chess/chess_state.h"

// The static score of a chess position, in hundredths of a pawn. Positive favours White.
namespace ChessEvaluator {

// It trusts the position's stored status and looks for no mate itself.
int evaluate(const ChessState& state);

} // namespace ChessEvaluator
