#pragma once

#include "apps/games/checkers/checkers_board.h"

// What the computer thinks of a draughts board, and of a step before it has searched it.
namespace CheckersEvaluator {

// Positive when the player stands better.
int evaluate_board(const CheckersBoard::Squares& board, CheckersPlayer player);

// Puts steps to the centre first and steps to the edge last. Equal steps, and jumps, keep their order.
void order_step_moves(CheckersMoves& moves);

} // namespace CheckersEvaluator
