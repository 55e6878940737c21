#pragma once

#include <span>
#include <vector>

#include "apps/games/color_cube/cube.h"

// The cube in a player's hands, with the scramble it came from and the turns made since.
class ColorCubePuzzle {
public:
    static constexpr int SCRAMBLE_TURNS = 25, MAX_HISTORY = 64;

    const Cube& cube() const { return cube_; }
    std::span<const CubeMove> scramble() const { return scramble_; }
    // The newest turns, oldest first.
    std::span<const CubeMove> history() const { return history_; }

    void apply_move(CubeMove move);
    // Every puzzle goes through the same series of scrambles.
    void scramble_cube();
    void reset_cube();

private:
    Cube cube_;
    std::vector<CubeMove> scramble_;
    std::vector<CubeMove> history_;
    uint64_t seed_ = 0;
};
