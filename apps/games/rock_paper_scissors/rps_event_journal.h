#pragma once

#include <span>
#include <vector>

#include "apps/games/rock_paper_scissors/rps_event.h"

struct RpsJournalEntry {
    uint32_t seq;
    RpsEvent event;

    std::string journal_line() const;
};

// The newest events of a match, numbered as they came. Both counters wrap around.
class RpsEventJournal {
public:
    static constexpr int CAP = 32;

    // A journal as it was saved; none if there are too many events for it or for their numbers.
    static std::optional<RpsEventJournal> from_events(std::span<const RpsEvent> events, uint32_t next_seq,
                                                      uint32_t dropped);

    // Oldest first.
    std::span<const RpsJournalEntry> entries() const { return entries_; }
    int len() const { return count_of(entries_); }
    uint32_t next_seq() const { return next_seq_; }
    uint32_t dropped() const { return dropped_; }

    void push(const RpsEvent& event);
    void clear() { *this = {}; }

private:
    std::vector<RpsJournalEntry> entries_;
    uint32_t next_seq_ = 0;
    uint32_t dropped_ = 0;
};
