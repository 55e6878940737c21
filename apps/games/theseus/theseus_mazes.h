#pragma once

#include <array>
#include <string_view>

#include "apps/games/theseus/theseus_maze.h"

// A maze together with the way to find through it.
struct TheseusGeneratedMaze {
    TheseusMaze maze;
    TheseusCell start_cell, goal_cell;
    int path_length = 0;
};

// The preset mazes, and the maker of random ones.
namespace TheseusMazes {

struct Layout {
    std::string_view label, short_label, text;

    TheseusMaze maze() const { return TheseusMaze::from_ascii(text); }
};

struct Difficulty {
    enum class Goal { ANY_IN_RANGE, FARTHEST };

    std::string_view label, short_label;
    int extra_openings;     // Each makes a loop.
    int min_path, max_path; // Moves on the shortest way from start to goal.
    Goal goal;
};

extern const std::array<Layout, 6> LAYOUTS;

inline constexpr std::array DIFFICULTIES{
    Difficulty{"Easy", "Easy", 10, 2, 6, Difficulty::Goal::ANY_IN_RANGE},
    Difficulty{"Medium", "Med", 4, 7, 12, Difficulty::Goal::ANY_IN_RANGE},
    Difficulty{"Hard", "Hard", 0, 13, 24, Difficulty::Goal::FARTHEST},
};

// The first attempt whose path length lies in the difficulty's range, or else the closest miss.
TheseusGeneratedMaze generate(const Difficulty& difficulty, uint32_t seed);

} // namespace TheseusMazes
