#pragma once

#include "apps/games/rock_paper_scissors/rps_event_journal.h"
#include "apps/games/rock_paper_scissors/rps_state.h"

// The owner of a match: it applies intents to the state and writes every answer into the journal.
class RpsAuthority {
public:
    RpsAuthority() = default;
    RpsAuthority(const RpsState& state, RpsEventJournal journal) : state_(state), journal_(std::move(journal)) {}

    // A match follows from these three alone.
    static RpsAuthority replay(uint64_t seed, int rounds, std::span<const RpsMove> moves);

    const RpsState& state() const { return state_; }
    const RpsEventJournal& journal() const { return journal_; }

    RpsState::Events apply(const RpsIntent& intent);
    void record(const RpsEvent& event) { journal_.push(event); }
    // Empties the journal too.
    void reset() { apply(RpsIntent::reset()); }

private:
    RpsState state_;
    RpsEventJournal journal_;
};
