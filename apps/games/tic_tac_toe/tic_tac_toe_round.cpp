/*
 * Keeps the board and the rules of one round. A move is checked by refusal_for, the same test that
 * decides which squares are legal, then written, and the outcome is worked out from the new board.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_round.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

// By status.
constexpr std::string_view STATUS_NAMES[] = {"in_progress", "x_wins", "o_wins", "draw"};

} // namespace

std::string_view TicTacToeRound::name_of(Status status) {
    // A value past the last status reads as "draw" instead of indexing beyond the table.
    return STATUS_NAMES[std::min(ordinal(status), count_of(STATUS_NAMES) - 1)];
}

std::optional<TicTacToeRound::Mark> TicTacToeRound::cell(int square) const {
    if (square < 0 || square >= BOARD_LEN)
        return std::nullopt;
    return board_[square];
}

std::vector<int> TicTacToeRound::legal_squares() const {
    std::vector<int> squares;
    for (int square = 0; square < BOARD_LEN; ++square)
        if (legal(square))
            squares.push_back(square);
    return squares;
}

int TicTacToeRound::legal_mask() const {
    int mask = 0;
    // With only squares 0 and 4 free the mask is 1 + 16 = 17.
    for (const int square : legal_squares())
        mask |= 1 << square;
    return mask;
}

int TicTacToeRound::count_in(const Line& line, Mark mark) const {
    return static_cast<int>(std::ranges::count_if(line, [&](int square) { return cell(square) == mark; }));
}

std::optional<TicTacToeRefusal> TicTacToeRound::place(int square) {
    if (const auto refusal = refusal_for(square))
        return refusal;
    board_[square] = turn_;
    ++ply_;
    winning_line_ = find_win();
    // The win is tested before the count, because the ninth mark can complete a line. The turn
    // passes on only while the round continues, which leaves the winner in turn_.
    if (winning_line_)
        status_ = turn_ == Mark::X ? Status::X_WINS : Status::O_WINS;
    else if (ply_ == BOARD_LEN)
        status_ = Status::DRAW;
    else
        turn_ = turn_ == Mark::X ? Mark::O : Mark::X;
    return std::nullopt;
}

std::optional<TicTacToeRefusal> TicTacToeRound::refusal_for(int square) const {
    if (over())
        return TicTacToeRefusal::ROUND_OVER;
    if (square < 0 || square >= BOARD_LEN)
        return TicTacToeRefusal::OUT_OF_RANGE;
    if (cell(square) != Mark::EMPTY)
        return TicTacToeRefusal::OCCUPIED;
    return std::nullopt;
}

std::optional<TicTacToeRound::Line> TicTacToeRound::find_win() const {
    for (const Line& line : WIN_LINES) {
        // Only the mover can have completed a line, so this must run before the turn changes.
        if (count_in(line, turn_) == SIDE)
            return line;
    }
    return std::nullopt;
}
