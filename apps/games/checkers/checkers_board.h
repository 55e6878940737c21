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

// The pieces on a draughts board and whose hop it is. At 32 bytes of squares, the search tries each hop on a copy.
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
    CheckersMoves legal_moves() const;
    // The board after a legal hop. The turn passes unless the piece must jump again.
    CheckersBoard after(const CheckersMove& move) const;

private:
    enum class Hop { STEP = 1, JUMP = 2 };

    CheckersMoves all_hops(Hop hop) const;
    CheckersMoves piece_jumps(int from) const;
    void append_hops(CheckersMoves& moves, int from, Hop hop) const;

    Squares squares_{};
    CheckersPlayer turn_ = CheckersPlayer::RED;
    std::optional<int> must_continue_from_;
};
