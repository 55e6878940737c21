#pragma once

#include <string_view>

#include "apps/games/skerrit_mice/skerrit_board.h"

// One of the animals that share the maze with the mouse.
struct SkerritCreature {
    enum class Kind { CAT, DOG, SQUIRREL, SNAKE, HAWK, OWL };

    struct Species {
        char32_t letter; // in a level's text
        std::string_view name;
        Point initial_dir;
        bool slow; // moves in every second turn only
    };
    // By kind.
    static constexpr Species SPECIES[] = {
        {'C', "cat", SkerritDir::LEFT, false},   {'D', "dog", SkerritDir::RIGHT, false},
        {'Q', "squirrel", SkerritDir::UP, true}, {'N', "snake", SkerritDir::RIGHT, true},
        {'H', "hawk", SkerritDir::LEFT, false},  {'O', "owl", SkerritDir::DOWN, true},
    };

    Kind kind = Kind::CAT;
    int home = 0;
    int pos = home;
    Point dir = species().initial_dir;
    bool scared = false;
    // The turns until a bitten cat is back.
    int respawn = 0;
    // A slow creature sat the last turn out.
    bool rested = false;

    const Species& species() const { return SPECIES[ordinal(kind)]; }
    bool in_play() const { return respawn == 0; }
    void reset() { *this = {kind, home}; }
};
