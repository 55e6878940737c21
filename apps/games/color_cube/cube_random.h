#pragma once

#include <optional>
#include <vector>

#include "apps/games/color_cube/cube.h"
#include "lib/base/split_mix64.h"

// Random cubes. A seed gives the same cube everywhere, so the order and the bounds of the draws must never change.
namespace CubeRandom {

constexpr int MAX_SCRAMBLE_LEN = 32;

// A walk from the solved cube, and where it ends.
struct Scramble {
    Cube cube;
    std::vector<CubeMove> moves;
};

// Every valid state is equally likely.
Cube uniform_state(SplitMix64& rng);
// A uniform state other than the solved one.
Cube from_seed(uint64_t seed);

// No face follows itself, and opposite faces, whose turns commute, follow each other in one order only.
bool acceptable(std::optional<CubeMove> last, CubeMove candidate);
CubeMove next_accepted_move(SplitMix64& rng, std::optional<CubeMove> last);
// A walk of 0 to MAX_SCRAMBLE_LEN turns. Only the empty one ends on the solved cube.
Scramble from_scramble(uint64_t seed, int turns);

} // namespace CubeRandom
