#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "apps/games/theseus/theseus_machine.h"
#include "apps/games/theseus/theseus_rng.h"

// The ways in which the mouse can choose its steps.
namespace TheseusSearch {

enum class Strategy { HISTORICAL, RANDOM_OPEN, WALL_FOLLOWER };

struct Behavior {
    std::string_view label, short_label, running_text;
    Strategy strategy;
    TheseusRules::Turn turn = TheseusRules::Turn::CLOCKWISE;

    constexpr bool historical() const { return strategy == Strategy::HISTORICAL; }
};

inline constexpr std::array BEHAVIORS{
    Behavior{"Historical CW", "CW", "Running Tolvane's autopilot...", Strategy::HISTORICAL},
    Behavior{"Historical CCW", "CCW", "Running Tolvane's autopilot (CCW)...", Strategy::HISTORICAL,
             TheseusRules::Turn::COUNTER_CLOCKWISE},
    Behavior{"Random walker", "Rand", "Running Random walker...", Strategy::RANDOM_OPEN},
    Behavior{"Wall follower", "Wall", "Running Wall follower...", Strategy::WALL_FOLLOWER},
};

// The side to try next; nothing for the historical strategy, which is the machine's own.
std::optional<TheseusRules::Direction> next_direction(Strategy strategy, const TheseusMachine& machine,
                                                      TheseusRng& rng);

// One step under a strategy; nothing once the maze is solved.
std::optional<TheseusStepResult> policy_step(Strategy strategy, TheseusMachine& machine, TheseusRng& rng);

} // namespace TheseusSearch
