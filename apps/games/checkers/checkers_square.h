#pragma once

#include <optional>

// The 32 dark squares of the draughts board, numbered row by row from the top left. Row 0 is Black's home row.
namespace CheckersSquare {

constexpr int SIDE = 8, PER_ROW = SIDE / 2, COUNT = SIDE * PER_ROW;

constexpr int row(int square) {
    return square / PER_ROW;
}

constexpr int column(int square) {
    return 2 * (square % PER_ROW) + (row(square) % 2 == 0 ? 1 : 0);
}

// None for a light square, and off the board.
constexpr std::optional<int> at(int row, int column) {
    if (row < 0 || row >= SIDE || column < 0 || column >= SIDE || (row + column) % 2 == 0)
        return std::nullopt;
    return row * PER_ROW + column / 2;
}

constexpr bool is_center(int square) {
    return row(square) >= 2 && row(square) <= 5 && column(square) >= 2 && column(square) <= 5;
}

constexpr bool is_edge(int square) {
    return column(square) == 0 || column(square) == SIDE - 1;
}

} // namespace CheckersSquare
