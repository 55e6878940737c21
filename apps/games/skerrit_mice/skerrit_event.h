#pragma once

#include "apps/games/skerrit_mice/skerrit_creature.h"

// Something that happened in a turn, with its place and the creature involved where it has them.
struct SkerritEvent {
    enum class Kind {
        NOTHING, // in a slot that no turn has used yet
        BLOCKED,
        MOVED,
        JUMPED,
        ATE_CRUMB,
        ATE_CHEESE,
        GOT_SHIELD,
        GOT_SPEED,
        GOT_BOOTS,
        BIT_CAT,
        FRIEND_NUDGE,
        SHIELD_ABSORBED,
        HIT_BY,
        LIFE_LOST,
        GAME_OVER,
        LEVEL_CLEARED,
    };

    Kind kind = Kind::NOTHING;
    std::optional<int> pos;
    std::optional<SkerritCreature::Kind> creature_kind;
    int lives = 0; // what LIFE_LOST leaves
    int score = 0; // what ATE_CRUMB brings
};
