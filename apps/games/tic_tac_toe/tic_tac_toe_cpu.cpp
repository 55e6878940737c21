/*
 * Chooses a square for O by testing lines for a win, then for a block, before falling back on a
 * fixed order of preference.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_cpu.h"

#include <span>

namespace {

using Mark = TicTacToeRound::Mark;

// The centre, the corners, the edges.
constexpr int ORDER[] = {4, 0, 2, 6, 8, 1, 3, 5, 7};

std::optional<int> first_legal(const TicTacToeRound& round, std::span<const int> squares) {
    for (const int square : squares) {
        if (round.legal(square))
            return square;
    }
    return std::nullopt;
}

std::optional<int> winning_cell(const TicTacToeRound& round, Mark mark) {
    for (const auto& line : TicTacToeRound::WIN_LINES) {
        // Two marks and one empty square make the only legal square of the line the one that
        // completes it.
        if (round.count_in(line, mark) == 2 && round.count_in(line, Mark::EMPTY) == 1)
            return first_legal(round, line);
    }
    return std::nullopt;
}

} // namespace

std::optional<int> TicTacToeCpu::select_cell(const TicTacToeRound& round) {
    if (round.turn() != Mark::O)
        return std::nullopt;
    // O comes first, so winning takes precedence over blocking X.
    for (const Mark mark : {Mark::O, Mark::X}) {
        if (const auto square = winning_cell(round, mark))
            return square;
    }
    return first_legal(round, ORDER);
}
