/*
 * Finds and plays the hops of draughts. Moves are gathered square by square from one routine that
 * looks either one or two squares along each diagonal, and steps are looked for only when the side
 * has no jump. Playing a hop changes bare squares and yields a record for undoing it; the board's
 * own way of playing does this on a copy, then settles whose turn follows.
 */
#include "apps/games/checkers/checkers_board.h"

#include <algorithm>
#include <utility>

#include "lib/base/numbers.h"

namespace {

using enum CheckersPiece;

struct Direction {
    int rows;
    int columns;
};

// This order is part of the result, since moves are listed in it and ties are broken by it.
constexpr Direction DIRECTIONS[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int MEN_PER_SIDE = 12, TYPICAL_STEPS = 8;

// Red men go towards row 0 and black men away from it. EMPTY would pass for a black man here, so
// the square asked about must hold a piece.
bool may_go(CheckersPiece piece, Direction direction) {
    return is_king(piece) || (piece == RED_MAN) == (direction.rows < 0);
}

std::optional<int> along(int square, Direction direction, int distance) {
    return CheckersSquare::at(CheckersSquare::row(square) + direction.rows * distance,
                              CheckersSquare::column(square) + direction.columns * distance);
}

enum class Hop { STEP = 1, JUMP = 2 };

void append_hops(const CheckersBoard::Squares& squares, CheckersMoves& moves, int from, CheckersPlayer player,
                 Hop hop) {
    for (const Direction direction : DIRECTIONS) {
        const auto to = along(from, direction, ordinal(hop));
        if (!may_go(squares[from], direction) || !to || squares[*to] != EMPTY)
            continue;
        // The square jumped over needs no check of its own: when the landing square two away is on
        // the board, so is the one between.
        if (hop == Hop::STEP)
            moves.push_back({from, *to});
        else if (const auto over = along(from, direction, 1); belongs_to(squares[*over], opponent_of(player)))
            moves.push_back({from, *to, over});
    }
}

CheckersMoves all_hops(const CheckersBoard::Squares& squares, CheckersPlayer player, Hop hop) {
    CheckersMoves moves;
    // A side nearly always has a few steps, and jumps are rare: this spares the list most of its growing.
    if (hop == Hop::STEP)
        moves.reserve(TYPICAL_STEPS);
    for (int square = 0; square < CheckersSquare::COUNT; ++square) {
        if (belongs_to(squares[square], player))
            append_hops(squares, moves, square, player, hop);
    }
    return moves;
}

} // namespace

// The squares between the two sides keep the zero they were initialised with, which is EMPTY.
CheckersBoard::CheckersBoard() {
    std::fill_n(squares_.begin(), MEN_PER_SIDE, BLACK_MAN);
    std::fill_n(squares_.rbegin(), MEN_PER_SIDE, RED_MAN);
}

int CheckersBoard::piece_count(CheckersPlayer player) const {
    return static_cast<int>(std::ranges::count_if(squares_, [&](auto piece) { return belongs_to(piece, player); }));
}

// The copy starts without a piece that must continue, so an earlier duty to jump lapses unless
// this hop renews it. Crowning ends the turn even where the new king could jump on.
CheckersBoard CheckersBoard::after(const CheckersMove& move) const {
    CheckersBoard next(squares_, turn_);
    const CheckersUndoRecord record = apply_move_in_place(next.squares_, move);
    if (move.is_jump() && !record.crowned && !piece_jumps(next.squares_, move.to, turn_).empty())
        next.must_continue_from_ = move.to;
    else
        next.turn_ = opponent_of(turn_);
    return next;
}

CheckersMoves CheckersBoard::legal_moves_for(const Squares& squares, CheckersPlayer player,
                                             std::optional<int> required) {
    if (required)
        return piece_jumps(squares, *required, player);
    CheckersMoves jumps = all_hops(squares, player, Hop::JUMP);
    // Without the move, the conditional operator would copy the list of jumps.
    return jumps.empty() ? all_hops(squares, player, Hop::STEP) : std::move(jumps);
}

CheckersMoves CheckersBoard::piece_jumps(const Squares& squares, int from, CheckersPlayer player) {
    CheckersMoves jumps;
    append_hops(squares, jumps, from, player, Hop::JUMP);
    return jumps;
}

CheckersUndoRecord CheckersBoard::apply_move_in_place(Squares& squares, const CheckersMove& move) {
    const CheckersPiece piece = std::exchange(squares[move.from], EMPTY);
    const CheckersPiece captured = move.captured ? std::exchange(squares[*move.captured], EMPTY) : EMPTY;
    const int row = CheckersSquare::row(move.to);
    // Only men are crowned, so a king that comes back to the far row is not reported as crowned,
    // and its jump may go on.
    const bool crowned = (piece == RED_MAN && row == 0) || (piece == BLACK_MAN && row == CheckersSquare::SIDE - 1);
    squares[move.to] = crowned ? (piece == RED_MAN ? RED_KING : BLACK_KING) : piece;
    return {piece, captured, crowned};
}

void CheckersBoard::undo_move_in_place(Squares& squares, const CheckersMove& move, const CheckersUndoRecord& record) {
    squares[move.to] = EMPTY;
    // The record holds the piece as it was before the hop, so a man crowned by it becomes a man
    // again.
    squares[move.from] = record.prev_piece;
    if (move.captured)
        squares[*move.captured] = record.captured_piece;
}
