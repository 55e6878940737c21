/*
 * Numbers events as they are pushed and drops the oldest when full; a saved journal is rebuilt by
 * pushing its events again.
 */
#include "apps/games/rock_paper_scissors/rps_event_journal.h"

#include <fmt/core.h>

std::string RpsJournalEntry::journal_line() const {
    return fmt::format(R"({{"seq":{},"level":"{}","event":{}}})", seq, event.level(), event.json());
}

std::optional<RpsEventJournal> RpsEventJournal::from_events(std::span<const RpsEvent> events, uint32_t next_seq,
                                                            uint32_t dropped) {
    if (events.size() > CAP || next_seq < events.size())
        return std::nullopt;
    RpsEventJournal journal;
    // Set back by the number of events, so that the pushes end at next_seq: 3 events with a
    // next_seq of 10 get 7, 8 and 9.
    journal.next_seq_ = next_seq - count_of(events);
    journal.dropped_ = dropped;
    for (const RpsEvent& event : events)
        journal.push(event);
    return journal;
}

void RpsEventJournal::push(const RpsEvent& event) {
    if (len() == CAP) {
        entries_.erase(entries_.begin());
        ++dropped_;
    }
    entries_.push_back({next_seq_++, event});
}
