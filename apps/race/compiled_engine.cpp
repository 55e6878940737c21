/*
 * Passes finished units to the board, each unit being WIDTH consecutive pixels.
 */
#include "apps/race/compiled_engine.h"

#include "apps/race/race_board.h"

void CompiledEngine::deliver(int first_unit, int count) {
    const int first = first_unit * RaceScenes::WIDTH;
    RaceBoard::deliver(scene_->pixels(), first, first, count * RaceScenes::WIDTH);
}
