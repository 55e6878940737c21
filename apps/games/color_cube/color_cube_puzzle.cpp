#include "apps/games/color_cube/color_cube_puzzle.h"

#include "apps/games/color_cube/cube_random.h"

void ColorCubePuzzle::apply_move(CubeMove move) {
    cube_.apply(move);
    history_.push_back(move);
    if (count_of(history_) > MAX_HISTORY)
        history_.erase(history_.begin());
}

void ColorCubePuzzle::scramble_cube() {
    auto [cube, moves] = CubeRandom::from_scramble(++seed_, SCRAMBLE_TURNS);
    cube_ = cube;
    scramble_ = std::move(moves);
    history_.clear();
}

void ColorCubePuzzle::reset_cube() {
    cube_ = {};
    scramble_.clear();
    history_.clear();
}
