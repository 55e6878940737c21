/*
 * Defines the grid and the arithmetic of directions as constant expressions. Rows grow southward
 * and columns eastward.
 */
#pragma once

#include <array>
#include <string_view>

#include "lib/base/numbers.h"

// The board's size and its directions.
namespace TheseusRules {

constexpr int GRID = 5, N_CELLS = GRID * GRID;

// The clockwise order from 0 carries meaning: turning and reversing add to the ordinal, and
// direction_name() indexes a string with it.
enum class Direction { NORTH, EAST, SOUTH, WEST };
enum class Turn { CLOCKWISE, COUNTER_CLOCKWISE };
enum class Mode { EXPLORE, GOAL };
enum class Status { RUNNING, SOLVED };

inline constexpr std::array DIRECTIONS{Direction::NORTH, Direction::EAST, Direction::SOUTH, Direction::WEST};

constexpr int row_delta(Direction direction) {
    return (direction == Direction::SOUTH) - (direction == Direction::NORTH);
}

constexpr int col_delta(Direction direction) {
    return (direction == Direction::EAST) - (direction == Direction::WEST);
}

constexpr Direction opposite(Direction direction) {
    return Direction{(ordinal(direction) + 2) & 3};
}

// Three steps clockwise equal one counter-clockwise, and the mask wraps around: WEST clockwise is
// (3 + 1) & 3 = 0, NORTH.
constexpr Direction turn(Direction direction, Turn sense) {
    return Direction{(ordinal(direction) + (sense == Turn::CLOCKWISE ? 1 : 3)) & 3};
}

constexpr char direction_name(Direction direction) {
    return "NESW"[ordinal(direction)];
}

constexpr std::string_view mode_name(Mode mode) {
    return mode == Mode::GOAL ? "Goal" : "Explore";
}

constexpr std::string_view status_name(Status status) {
    return status == Status::SOLVED ? "Solved" : "Running";
}

} // namespace TheseusRules
