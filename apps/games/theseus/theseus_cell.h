/*
 * Represents a board position as one index from which row and column are derived, so a cell is
 * cheap to copy and compare. The constructor throws for a place off the board, while at,
 * from_index and neighbor answer nullopt, which suits callers that may step over an edge. The list
 * of all cells is built from the same numbering.
 */
#pragma once

#include <array>
#include <optional>
#include <string>

#include "apps/games/theseus/theseus_rules.h"
#include "lib/base/error.h"

// One cell of the board. Its index counts row by row from the top left.
class TheseusCell {
public:
    static constexpr int GRID = TheseusRules::GRID;

    constexpr TheseusCell() = default;
    constexpr TheseusCell(int row, int col) {
        if (!on_board(row, col))
            throw ArgumentError("cell out of range: ({},{})", row, col);
        index_ = row * GRID + col;
    }

    static constexpr std::optional<TheseusCell> at(int row, int col) {
        return on_board(row, col) ? std::optional(TheseusCell(row, col)) : std::nullopt;
    }
    // at checks the result: -1 gives column -1, and GRID * GRID gives row GRID, so both yield
    // nullopt.
    static constexpr std::optional<TheseusCell> from_index(int index) { return at(index / GRID, index % GRID); }

    bool operator==(const TheseusCell&) const = default;

    constexpr int index() const { return index_; }
    constexpr int row() const { return index_ / GRID; }
    constexpr int col() const { return index_ % GRID; }
    std::string to_s() const { return fmt::format("({},{})", row(), col()); }

    // Walls play no part.
    constexpr std::optional<TheseusCell> neighbor(TheseusRules::Direction direction) const {
        return at(row() + row_delta(direction), col() + col_delta(direction));
    }

private:
    static constexpr bool on_board(int row, int col) { return row >= 0 && row < GRID && col >= 0 && col < GRID; }

    // A default cell is the top left one, and thus always valid.
    int index_ = 0;
};

namespace TheseusRules {

// Built at compile time in index order, so CELLS[i].index() is i, the front is the top left cell
// and the back the bottom right.
inline constexpr auto CELLS = [] {
    std::array<TheseusCell, N_CELLS> cells;
    for (int index = 0; index < N_CELLS; ++index)
        cells[index] = *TheseusCell::from_index(index);
    return cells;
}();

} // namespace TheseusRules
