#pragma once

#include <string_view>

// The levels of the draughts computer.
namespace CheckersAI {

struct Level {
    std::string_view label;
    int depth;         // in turns: a multi-jump is one
    int capture_depth; // turns of captures followed beyond that
    int jitter;        // the most by which chance shifts the score of a first hop
};

constexpr Level EASY{"Easy (2-ply)", 2, 0, 6};
constexpr Level MEDIUM{"Medium (4-ply)", 4, 0, 0};
constexpr Level HARD{"Hard (6-ply)", 6, 2, 0};

} // namespace CheckersAI
