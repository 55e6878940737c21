#pragma once

#include <vector>

#include "apps/games/rock_paper_scissors/rps_event.h"
#include "apps/games/rock_paper_scissors/rps_intent.h"
#include "lib/base/fnv1a.h"

// One match against the computer, and the only place where its rules live. It is a plain value: a copy is a snapshot.
class RpsState {
public:
    enum class Phase { IDLE, PLAYING, MATCH_OVER };
    using Events = std::vector<RpsEvent>;

    Phase phase = Phase::IDLE;
    int round = 0;
    int rounds = Rps::DEFAULT_ROUNDS;
    uint64_t seed = 0;
    RpsScore score;
    // The hash of the JSON lines of the match's committed events.
    uint64_t commitment = Fnv1a64::OFFSET_BASIS;
    int moves_this_round = 0;

    // Answers what happened, in order. A refused intent is answered with one rejection and changes nothing.
    Events apply(const RpsIntent& intent);

    bool operator==(const RpsState&) const = default;

private:
    Events apply_new_match(const RpsIntent& intent);
    Events apply_play_move(RpsMove move);
    std::optional<RpsReject> objection_to(RpsMove move) const;
    Events commit(Events events);
};
