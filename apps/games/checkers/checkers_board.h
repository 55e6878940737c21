#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "apps/games/checkers/checkers_square.h"

enum class CheckersPlayer : int8_t { BLACK = -1, RED = 1 };

// The sign is the side's and the magnitude the kind's.
enum class CheckersPiece : int8_t { BLACK_KING = -2, BLACK_MAN, EMPTY, RED_MAN, RED_KING };

constexpr CheckersPlayer opponent_of(CheckersPlayer player) {
    return player == CheckersPlayer::RED ? CheckersPlayer::BLACK : CheckersPlayer::RED;
}

constexpr bool belongs_to(CheckersPiece piece, CheckersPlayer player) {
    return static_cast<int>(piece) * static_cast<int>(player) > 0;
}

constexpr bool is_king(CheckersPiece piece) {
    return piece == CheckersPiece::RED_KING || piece == CheckersPiece::BLACK_KING;
}

// One hop: a step, or a jump over the captured square.
struct CheckersMove {
    int from = 0;
    int to = 0;
    std::optional<int> captured;

    bool is_jump() const { return captured.has_value(); }
    bool operator==(const CheckersMove&) const = default;
};

// Either jumps only or steps only, since capturing is compulsory.
using CheckersMoves = std::vector<CheckersMove>;

inline bool are_jumps(const CheckersMoves& moves) {
    return !moves.empty() && moves.front().is_jump();
}

// What a hop played in place changed, so that it can be taken back.
struct CheckersUndoRecord {
    CheckersPiece prev_piece;     // a man that was crowned is a man here
    CheckersPiece captured_piece; // EMPTY for a step
    bool crowned;

    bool operator==(const CheckersUndoRecord&) const = default;
};

// The pieces on a draughts board and whose hop it is.
class CheckersBoard {
public:
    using Squares = std::array<CheckersPiece, CheckersSquare::COUNT>;

    // The start position.
    CheckersBoard();
    CheckersBoard(const Squares& squares, CheckersPlayer turn) : squares_(squares), turn_(turn) {}

    CheckersPiece at(int square) const { return squares_[square]; }
    const Squares& squares() const { return squares_; }
    CheckersPlayer turn() const { return turn_; }
    // The piece that has just jumped and must jump again.
    std::optional<int> must_continue_from() const { return must_continue_from_; }
    int piece_count(CheckersPlayer player) const;

    // By square, then by direction. The computer breaks ties by this order.
    CheckersMoves legal_moves() const { return legal_moves_for(squares_, turn_, must_continue_from_); }
    // The board after a legal hop. The turn passes unless the piece must jump again.
    CheckersBoard after(const CheckersMove& move) const;

    // On bare squares, whose side to move and jumping piece the caller keeps: the search tries every hop on one board.
    // Only the jumps of the `required` piece, when one must jump again.
    static CheckersMoves legal_moves_for(const Squares& squares, CheckersPlayer player, std::optional<int> required);
    static CheckersMoves piece_jumps(const Squares& squares, int from, CheckersPlayer player);
    // A legal hop, and taking it back again: hops undo in the reverse order of playing.
    static CheckersUndoRecord apply_move_in_place(Squares& squares, const CheckersMove& move);
    static void undo_move_in_place(Squares& squares, const CheckersMove& move, const CheckersUndoRecord& record);

private:
    Squares squares_{};
    CheckersPlayer turn_ = CheckersPlayer::RED;
    std::optional<int> must_continue_from_;
};
