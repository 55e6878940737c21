/*
 * Finds where an arrow takes the focus, treating the moves as a grid of faces across and steps
 * down, with Scramble and Reset as a pair reached downwards from PRIME.
 */
#include "apps/games/color_cube/color_cube_controls.h"

#include "apps/games/color_cube/cube_geometry.h"

namespace ColorCubeControls {

int neighbor(int control, Point arrow) {
    using Step = CubeMove::Step;
    const auto move = CubeMove::from_index(control);
    if (!move && arrow.x != 0)
        return control == SCRAMBLE_CONTROL ? RESET_CONTROL : SCRAMBLE_CONTROL;
    if (!move)
        return CubeMove(0, Step::PRIME).index();
    if (arrow.y > 0 && move->step() == Step::PRIME)
        return SCRAMBLE_CONTROL;

    // Wraps round: left from face 0 gives 5.
    const int face = floor_mod(move->face() + arrow.x, CubeGeometry::N_FACES);
    const Step step{floor_mod(ordinal(move->step()) + arrow.y, CubeMove::STEPS)};
    return CubeMove(face, step).index();
}

} // namespace ColorCubeControls
