#pragma once

#include <string>
#include <variant>

#include "apps/games/rock_paper_scissors/rps_rules.h"

// One change of a match, or one refusal to change it.
struct RpsEvent {
    struct MatchStarted {
        uint64_t seed;
        int rounds;
    };
    struct MoveAccepted {
        int round;
        RpsMove move;
    };
    struct AiMoved {
        int round;
        RpsMove move;
    };
    struct RoundResolved {
        int round;
        RpsOutcome result;
        RpsScore score;
    };
    struct MatchOver {
        RpsScore score;
        uint64_t hash;
    };
    struct Rejected {
        RpsReject reason;
    };

    std::variant<MatchStarted, MoveAccepted, AiMoved, RoundResolved, MatchOver, Rejected> details;

    // None for an event of another kind.
    template <typename Kind>
    const Kind* as() const {
        return std::get_if<Kind>(&details);
    }

    // Whether it goes into the match's commitment.
    bool is_committed() const { return !as<Rejected>() && !as<MatchOver>(); }
    std::string_view level() const { return as<Rejected>() ? "warn" : "info"; }
    // The commitment is a hash of these texts: to change one byte of them is to change every match's hash.
    std::string json() const;
};
