#pragma once

#include "apps/games/rock_paper_scissors/rps_authority.h"
#include "lib/platform/hw.h"

// The window's match as the player sees it: the rounds played, the last refusal, and the reveal of the newest round.
// Every match has the same seed, so the computer's moves can be learned.
class RpsMatch {
public:
    static constexpr uint64_t DEFAULT_SEED = 42;
    static constexpr int REVEAL_TICKS = 20;

    struct Round {
        RpsMove move;
        RpsMove ai_move;
        RpsOutcome outcome;
    };

    RpsMatch() { authority_.apply(RpsIntent::new_match(DEFAULT_SEED)); }

    const RpsState& state() const { return authority_.state(); }
    const RpsEventJournal& journal() const { return authority_.journal(); }
    bool is_over() const { return state().phase == RpsState::Phase::MATCH_OVER; }
    const std::vector<Round>& played() const { return played_; }
    std::optional<RpsReject> rejection() const { return rejection_; }

    void play_move(RpsMove move, Ticks now);

    // Answers whether the reveal has moved on.
    bool advance_reveal(Ticks now);
    // From 0 when a round has just been played to 1, slowing down.
    double reveal_ease() const;

    // The two lines of the reveal panel.
    std::string reveal_text() const;
    std::string reveal_detail() const;

private:
    void consume_event(const RpsEvent& event, Ticks now);
    std::string last_round_text() const;

    RpsAuthority authority_;
    std::vector<Round> played_;
    std::optional<RpsReject> rejection_;
    Ticks reveal_started_at_ = 0;
    Ticks reveal_elapsed_ = REVEAL_TICKS;
};
