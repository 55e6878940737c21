/*
 * Turns a strategy into a single step of the machine. policy_step() asks next_direction() for a
 * side and applies it, or lets the machine's autopilot decide when there is none.
 */
#include "apps/games/theseus/theseus_search.h"

using namespace TheseusRules;

namespace TheseusSearch {

namespace {

// Walled in on all sides, the mouse bumps into any of them.
Direction random_open_side(const TheseusMachine& machine, TheseusRng& rng) {
    // Open sides overwrite the front of a full copy. With EAST and WEST open, the first two
    // entries are those and the pick stays among them; with none open, all four entries are still
    // intact.
    auto sides = DIRECTIONS;
    int open = 0;
    for (const Direction side : DIRECTIONS) {
        if (machine.is_open(side))
            sides[open++] = side;
    }
    return sides[rng.pick_from_high_bits(open > 0 ? open : count_of(sides))];
}

Direction leftmost_open_side(const TheseusMachine& machine) {
    const Direction ahead = machine.heading();
    for (const Direction side :
         {turn(ahead, Turn::COUNTER_CLOCKWISE), ahead, turn(ahead, Turn::CLOCKWISE), opposite(ahead)}) {
        if (machine.is_open(side))
            return side;
    }
    // Walled in, the mouse tries straight ahead.
    return ahead;
}

} // namespace

std::optional<Direction> next_direction(Strategy strategy, const TheseusMachine& machine, TheseusRng& rng) {
    if (strategy == Strategy::HISTORICAL)
        return std::nullopt;
    return strategy == Strategy::RANDOM_OPEN ? random_open_side(machine, rng) : leftmost_open_side(machine);
}

std::optional<TheseusStepResult> policy_step(Strategy strategy, TheseusMachine& machine, TheseusRng& rng) {
    // Checked before choosing, so a solved machine uses up no random numbers.
    if (machine.solved())
        return std::nullopt;
    const auto direction = next_direction(strategy, machine, rng);
    return direction ? machine.apply(*direction) : machine.autopilot_step();
}

} // namespace TheseusSearch
