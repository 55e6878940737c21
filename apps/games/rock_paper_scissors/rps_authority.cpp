/*
 * Keeps the journal in step with the state by recording each event an intent yields, in order,
 * during a replay too.
 */
#include "apps/games/rock_paper_scissors/rps_authority.h"

RpsAuthority RpsAuthority::replay(uint64_t seed, int rounds, std::span<const RpsMove> moves) {
    RpsAuthority authority;
    authority.apply(RpsIntent::new_match(seed, rounds));
    for (const RpsMove move : moves)
        authority.apply(RpsIntent::play_move(move));
    return authority;
}

RpsState::Events RpsAuthority::apply(const RpsIntent& intent) {
    RpsState::Events events = state_.apply(intent);
    for (const RpsEvent& event : events)
        record(event);
    // Done after recording, so the reset's own events go as well; the caller still gets them.
    if (intent.kind == RpsIntent::Kind::RESET)
        journal_.clear();
    return events;
}
