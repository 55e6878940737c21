/*
 * Passes strokes to the field and reads the phase back from it after each dig.
 */
#include "apps/games/gem_miner/gem_dig.h"

void GemDig::dig(int cell, Dice& dice) {
    if (is_over())
        return;
    if (field_.state(cell) == GemField::State::OPEN)
        field_.dig_around(cell, dice);
    else
        field_.dig(cell, dice);

    // Comes before the check for a win: digging around a cell can strike a ruby and open the last
    // free cell at once.
    if (field_.struck_cell()) {
        phase_ = Phase::LOST;
    } else if (field_.cleared()) {
        phase_ = Phase::WON;
        field_.stake_all_gems();
    } else {
        phase_ = Phase::DIGGING;
    }
}

void GemDig::stake(int cell) {
    if (!is_over())
        field_.toggle_stake(cell);
}

void GemDig::spend(Ticks ticks) {
    if (phase_ == Phase::DIGGING)
        elapsed_ += ticks;
}
