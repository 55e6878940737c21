#pragma once

#include "apps/games/rock_paper_scissors/rps_rules.h"

// What a player wants of a match. Nothing in it is checked until it is applied.
struct RpsIntent {
    enum class Kind { NEW_MATCH, PLAY_MOVE, RESET };

    Kind kind;
    uint64_t seed = 0;
    int rounds = 0;
    RpsMove move{};

    static RpsIntent new_match(uint64_t seed, int rounds = Rps::DEFAULT_ROUNDS) {
        return {Kind::NEW_MATCH, seed, rounds};
    }
    static RpsIntent play_move(RpsMove move) { return {.kind = Kind::PLAY_MOVE, .move = move}; }
    static RpsIntent reset() { return {Kind::RESET}; }
};
