#pragma once

#include <span>

#include "apps/games/skerrit_mice/skerrit_creature.h"
#include "lib/base/bounded_list.h"

// A level, read from rows of text with one letter for each cell: # wall, . crumb, o cheese, S shield, V speed, J boots,
// M the mouse, and the letters of the creatures. Any other letter is floor.
struct SkerritLevel {
    static constexpr int MAX_CREATURES = 12;
    using Creatures = BoundedList<SkerritCreature, MAX_CREATURES>;

    SkerritBoard board;
    int mouse_home = SkerritBoard::pos(1, 1);
    // In reading order, which is the order in which they move.
    Creatures creatures;

    // Raises ArgumentError unless the text and the size that it claims are both the board's.
    static SkerritLevel from_ascii(int rows, int cols, std::span<const std::string_view> map);
    static SkerritLevel demo();
};
