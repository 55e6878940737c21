/*
 * Pairs a kind of turn with a direction; wait() is the default action, with direction NONE, so two
 * waits made by it compare equal.
 */
#pragma once

#include "apps/games/skerrit_mice/skerrit_board.h"

// What the player does in one turn.
struct SkerritAction {
    enum class Kind { MOVE, JUMP, WAIT };

    Kind kind = Kind::WAIT;
    Point dir = SkerritDir::NONE;

    static constexpr SkerritAction move(Point dir) { return {Kind::MOVE, dir}; }
    static constexpr SkerritAction jump(Point dir) { return {Kind::JUMP, dir}; }
    static constexpr SkerritAction wait() { return {}; }

    bool operator==(const SkerritAction&) const = default;
};
