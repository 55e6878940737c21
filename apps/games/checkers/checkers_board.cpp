#include "apps/games/checkers/checkers_board.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

using enum CheckersPiece;

struct Direction {
    int rows;
    int columns;
};

constexpr Direction DIRECTIONS[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int MEN_PER_SIDE = 12;

bool may_go(CheckersPiece piece, Direction direction) {
    return is_king(piece) || (piece == RED_MAN) == (direction.rows < 0);
}

std::optional<int> along(int square, Direction direction, int distance) {
    return CheckersSquare::at(CheckersSquare::row(square) + direction.rows * distance,
                              CheckersSquare::column(square) + direction.columns * distance);
}

// What a piece is once it has landed on a square.
CheckersPiece landed(CheckersPiece piece, int square) {
    const int row = CheckersSquare::row(square);
    if (piece == RED_MAN && row == 0)
        return RED_KING;
    return piece == BLACK_MAN && row == CheckersSquare::SIDE - 1 ? BLACK_KING : piece;
}

} // namespace

CheckersBoard::CheckersBoard() {
    std::fill_n(squares_.begin(), MEN_PER_SIDE, BLACK_MAN);
    std::fill_n(squares_.rbegin(), MEN_PER_SIDE, RED_MAN);
}

int CheckersBoard::piece_count(CheckersPlayer player) const {
    return static_cast<int>(std::ranges::count_if(squares_, [&](auto piece) { return belongs_to(piece, player); }));
}

CheckersMoves CheckersBoard::legal_moves() const {
    if (must_continue_from_)
        return piece_jumps(*must_continue_from_);
    CheckersMoves jumps = all_hops(Hop::JUMP);
    return jumps.empty() ? all_hops(Hop::STEP) : std::move(jumps);
}

CheckersBoard CheckersBoard::after(const CheckersMove& move) const {
    CheckersBoard next(squares_, turn_);
    next.squares_[move.from] = EMPTY;
    next.squares_[move.to] = landed(at(move.from), move.to);
    if (move.captured)
        next.squares_[*move.captured] = EMPTY;

    const bool crowned = next.at(move.to) != at(move.from);
    if (move.is_jump() && !crowned && !next.piece_jumps(move.to).empty())
        next.must_continue_from_ = move.to;
    else
        next.turn_ = opponent_of(turn_);
    return next;
}

CheckersMoves CheckersBoard::all_hops(Hop hop) const {
    CheckersMoves moves;
    for (int square = 0; square < CheckersSquare::COUNT; ++square) {
        if (belongs_to(at(square), turn_))
            append_hops(moves, square, hop);
    }
    return moves;
}

CheckersMoves CheckersBoard::piece_jumps(int from) const {
    CheckersMoves jumps;
    append_hops(jumps, from, Hop::JUMP);
    return jumps;
}

void CheckersBoard::append_hops(CheckersMoves& moves, int from, Hop hop) const {
    for (const Direction direction : DIRECTIONS) {
        const auto to = along(from, direction, ordinal(hop));
        if (!may_go(at(from), direction) || !to || at(*to) != EMPTY)
            continue;
        if (hop == Hop::STEP)
            moves.push_back({from, *to});
        else if (const auto over = along(from, direction, 1); belongs_to(at(*over), opponent_of(turn_)))
            moves.push_back({from, *to, over});
    }
}
