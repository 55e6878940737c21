#pragma once

#include "apps/games/tic_tac_toe/tic_tac_toe_round.h"

// The tic-tac-toe computer. It plays O and looks one move ahead, so it can be beaten.
namespace TicTacToeCpu {

// A win, else a block, else the best free square. None unless O is to move.
std::optional<int> select_cell(const TicTacToeRound& round);

} // namespace TicTacToeCpu
