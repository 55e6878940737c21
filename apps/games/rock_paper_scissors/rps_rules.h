#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/base/numbers.h"
#include "lib/base/split_mix64.h"

// Each move beats the one before it, and the first beats the last.
enum class RpsMove { ROCK, PAPER, SCISSORS };
// Always from the player's side.
enum class RpsOutcome { WIN, LOSS, DRAW };
// Why an intent was refused.
enum class RpsReject { INVALID_MOVE, OUT_OF_TURN, MATCH_OVER, BAD_ROUNDS, NO_MATCH };

// The vocabulary of a match, and who beats whom.
namespace Rps {

constexpr int MOVE_COUNT = 3, DEFAULT_ROUNDS = 5, MOST_ROUNDS = 9;

constexpr bool is_valid(RpsMove move) {
    return ordinal(move) >= 0 && ordinal(move) < MOVE_COUNT;
}

// Any value that is neither a win nor a loss is spelled, and painted, as a draw.
constexpr RpsOutcome or_draw(RpsOutcome outcome) {
    return outcome == RpsOutcome::WIN || outcome == RpsOutcome::LOSS ? outcome : RpsOutcome::DRAW;
}

// Pair by pair, so that a value that is no move never beats anything and is never beaten.
constexpr bool beats(RpsMove move, RpsMove other) {
    using enum RpsMove;
    return (move == ROCK && other == SCISSORS) || (move == SCISSORS && other == PAPER) ||
           (move == PAPER && other == ROCK);
}

constexpr RpsOutcome outcome_for_moves(RpsMove player, RpsMove opponent) {
    return beats(player, opponent) ? RpsOutcome::WIN : beats(opponent, player) ? RpsOutcome::LOSS : RpsOutcome::DRAW;
}

// The move whose letter the text is, in either case.
std::optional<RpsMove> parse_move(std::string_view text);

// The spellings in the events' JSON text. A value that is no move is "?", and one that is no outcome a draw.
std::string_view as_char(RpsMove move);
std::string_view as_str(RpsOutcome outcome);
std::string_view as_str(RpsReject reason);

// The words for the player: "Unknown" for a value that is no move, and a draw for one that is no outcome.
std::string_view label(RpsMove move);
std::string_view word(RpsOutcome outcome);
std::string_view rejection_text(RpsReject reason);

} // namespace Rps

// The computer's move follows from the seed and the round alone, so it cannot depend on the player's.
namespace RpsAi {

constexpr uint64_t PURPOSE_RPS_AI = 0x5250535F41495F31; // "RPS_AI_1"

constexpr RpsMove move(uint64_t seed, int round) {
    return static_cast<RpsMove>(SplitMix64(seed ^ round ^ PURPOSE_RPS_AI).next() % Rps::MOVE_COUNT);
}

} // namespace RpsAi

// The player's totals.
struct RpsScore {
    int wins = 0;
    int losses = 0;
    int draws = 0;

    void count(RpsOutcome outcome) {
        ++(outcome == RpsOutcome::WIN ? wins : outcome == RpsOutcome::LOSS ? losses : draws);
    }
    // Of the match, if it ended now.
    RpsOutcome outcome() const {
        return wins == losses ? RpsOutcome::DRAW : wins > losses ? RpsOutcome::WIN : RpsOutcome::LOSS;
    }

    bool operator==(const RpsScore&) const = default;
};
