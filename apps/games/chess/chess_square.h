#pragma once

#include <optional>

// The squares of the chess board, numbered rank by rank from a1 (0) to h8 (63).
namespace ChessSquare {

constexpr int SIDE = 8, COUNT = SIDE * SIDE;

struct Step {
    int files;
    int ranks;
};

constexpr int file(int square) {
    return square & 7;
}

constexpr int rank(int square) {
    return square >> 3;
}

constexpr int at(int file, int rank) {
    return rank * SIDE + file;
}

// The square one step away, unless the step leaves the board.
constexpr std::optional<int> beside(int square, Step step) {
    const int to_file = file(square) + step.files, to_rank = rank(square) + step.ranks;
    if (to_file < 0 || to_file >= SIDE || to_rank < 0 || to_rank >= SIDE)
        return std::nullopt;
    return at(to_file, to_rank);
}

} // namespace ChessSquare
