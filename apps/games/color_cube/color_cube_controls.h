#pragma once

#include "apps/games/color_cube/cube_move.h"
#include "lib/gfx/geometry.h"

// The numbers of the cube window's controls: one for each move, under the move's index, then Scramble and Reset.
namespace ColorCubeControls {

constexpr int SCRAMBLE_CONTROL = CubeMove::N_MOVES, RESET_CONTROL = SCRAMBLE_CONTROL + 1;
constexpr int CONTROL_COUNT = RESET_CONTROL + 1;

// Where an arrow key takes the focus.
int neighbor(int control, Point arrow);

} // namespace ColorCubeControls
