/*
 * Plays the player's moves against the authority and keeps what the window needs to show them. The
 * events that come back fill the list of rounds, set or clear the refusal and start the reveal.
 * Repeated calls to advance_reveal then move the reveal's clock, from which reveal_ease is worked
 * out, while the two text methods choose their words from the same state.
 */
#include "apps/games/rock_paper_scissors/rps_match.h"

#include <algorithm>

#include <fmt/core.h>

namespace {

// By outcome.
constexpr std::string_view MATCH_RESULTS[] = {"you win!", "AI wins", "draw"};

} // namespace

void RpsMatch::play_move(RpsMove move, Ticks now) {
    for (const RpsEvent& event : authority_.apply(RpsIntent::play_move(move)))
        consume_event(event, now);
}

// Relies on the order of a round's events: MoveAccepted adds the round, then AiMoved and
// RoundResolved fill in that last entry. Either of them without an accepted move before it would
// reach into an empty list or change an older round.
void RpsMatch::consume_event(const RpsEvent& event, Ticks now) {
    if (const auto* rejected = event.as<RpsEvent::Rejected>()) {
        // A refusal leaves the rounds and the reveal alone, and stands until a move is accepted.
        rejection_ = rejected->reason;
    } else if (const auto* accepted = event.as<RpsEvent::MoveAccepted>()) {
        played_.push_back({.move = accepted->move});
        rejection_.reset();
    } else if (const auto* answer = event.as<RpsEvent::AiMoved>()) {
        played_.back().ai_move = answer->move;
    } else if (const auto* resolved = event.as<RpsEvent::RoundResolved>()) {
        played_.back().outcome = resolved->result;
        reveal_started_at_ = now;
        reveal_elapsed_ = 0;
    }
}

// For a reveal begun at tick 100, a call at 105 stores 5 and answers true, and a second call at
// 105 answers false. From 120 on the value is held at 20, after which the first test ends the
// work.
bool RpsMatch::advance_reveal(Ticks now) {
    if (reveal_elapsed_ == REVEAL_TICKS)
        return false;
    const Ticks elapsed = std::min<Ticks>(now - reveal_started_at_, REVEAL_TICKS);
    return std::exchange(reveal_elapsed_, elapsed) != elapsed;
}

double RpsMatch::reveal_ease() const {
    const double rest = 1 - static_cast<double>(reveal_elapsed_) / REVEAL_TICKS;
    // The square makes it fast at first and slow at the end: after 10 of 20 ticks the rest is 0.5
    // and the answer is 0.75.
    return 1 - rest * rest;
}

std::string RpsMatch::reveal_text() const {
    const RpsScore& score = state().score;
    // The refusal is tested first, so a move tried after the end shows why it was refused in place
    // of the result.
    if (rejection_)
        return std::string(Rps::rejection_text(*rejection_));
    if (is_over())
        return fmt::format("Match over — {} ({}-{}-{})", MATCH_RESULTS[ordinal(score.outcome())], score.wins,
                           score.losses, score.draws);
    return played_.empty() ? "Choose Rock, Paper, or Scissors." : last_round_text();
}

std::string RpsMatch::reveal_detail() const {
    const RpsScore& score = state().score;
    if (rejection_)
        return "R / P / S play  •  N starts a new match with the same seed";
    if (is_over())
        return fmt::format("Final score: You {}, AI {}, Draws {}", score.wins, score.losses, score.draws);
    return played_.empty() ? "Rock beats Scissors, Scissors beats Paper, Paper beats Rock." : last_round_text();
}

// Needs at least one round played; both callers test for that first.
std::string RpsMatch::last_round_text() const {
    const Round& last = played_.back();
    return fmt::format("You {} vs AI {} — {}", Rps::label(last.move), Rps::label(last.ai_move),
                       Rps::word(last.outcome));
}
