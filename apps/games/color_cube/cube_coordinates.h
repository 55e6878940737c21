#pragma once

#include <array>
#include <optional>

#include "apps/games/color_cube/cube.h"

// A cube as numbers, for solvers and for programs that learn to turn it.
namespace CubeCoordinates {

constexpr int N_TWIST = 2187, N_FLIP = 2048, N_SLICE = 495;
constexpr int N_OBSERVATIONS = CubeGeometry::N_FACELETS * CubeGeometry::N_COLORS;

// The orientations as digits, lowest position first. The last one is left out, since it follows from the others.
int corner_twist(const Cube& cube);
int edge_flip(const Cube& cube);
void write_corner_twist(Cube& cube, int value);
void write_edge_flip(Cube& cube, int value);

// Which four positions hold the edges of the middle layer, as their rank in the combinatorial number system.
int slice_combination(const Cube& cube);
// Moves edges only, so the result may have the wrong parity.
void write_slice_combination(Cube& cube, int value);

using Observation = std::array<double, N_OBSERVATIONS>;
using MoveMask = std::array<double, CubeMove::N_MOVES>;

// Six entries for each facelet, of which the one of its colour is 1.
Observation observation(const Cube& cube);
// 1 for each move that is allowed, which is all of them.
MoveMask action_mask();
// 1 for each move that a scramble may make after the given one.
MoveMask canonical_mask(std::optional<CubeMove> last);

} // namespace CubeCoordinates
