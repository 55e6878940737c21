/*
 * Applies intents to the state of a match and answers with the events that tell what happened. A
 * move is checked, then answered, scored and committed before the round moves on or the match
 * ends. The commitment is a running hash over committed events, so the same intents in the same
 * order lead to the same value.
 */
#include "apps/games/rock_paper_scissors/rps_state.h"

#include "lib/base/bytes.h"

RpsState::Events RpsState::apply(const RpsIntent& intent) {
    if (intent.kind == RpsIntent::Kind::NEW_MATCH)
        return commit(apply_new_match(intent));
    if (intent.kind == RpsIntent::Kind::PLAY_MOVE)
        return apply_play_move(intent.move);
    *this = {.seed = seed};
    // Only the seed outlives a reset; the other fields return to their defaults, and no event
    // tells of it.
    return {};
}

RpsState::Events RpsState::apply_new_match(const RpsIntent& intent) {
    // Tested before the state is replaced, so 0 or 10 rounds leave a running match as it was.
    if (intent.rounds < 1 || intent.rounds > Rps::MOST_ROUNDS)
        return {{RpsEvent::Rejected{RpsReject::BAD_ROUNDS}}};
    *this = {.phase = Phase::PLAYING, .round = 1, .rounds = intent.rounds, .seed = intent.seed};
    return {{RpsEvent::MatchStarted{seed, rounds}}};
}

RpsState::Events RpsState::apply_play_move(RpsMove move) {
    // A refused move returns here, before the score, the round or the commitment can change.
    if (const auto reason = objection_to(move))
        return {{RpsEvent::Rejected{*reason}}};

    const RpsMove answer = RpsAi::move(seed, round);
    const RpsOutcome outcome = Rps::outcome_for_moves(move, answer);
    // Counted before the events are built, so that RoundResolved carries totals with this round in
    // them.
    score.count(outcome);
    Events events = commit({{RpsEvent::MoveAccepted{round, move}},
                            {RpsEvent::AiMoved{round, answer}},
                            {RpsEvent::RoundResolved{round, outcome, score}}});
    // Draws use up rounds too. With three rounds, the first two step on and the third ends the
    // match.
    if (round < rounds) {
        ++round;
    } else {
        phase = Phase::MATCH_OVER;
        moves_this_round = 1;
        // Added after the commit, so that it can carry the final hash; it is not part of that hash
        // itself.
        events.push_back({RpsEvent::MatchOver{score, commitment}});
    }
    return events;
}

// The order decides which reason is given: an invalid move is called that even when no match is
// running.
std::optional<RpsReject> RpsState::objection_to(RpsMove move) const {
    if (!Rps::is_valid(move))
        return RpsReject::INVALID_MOVE;
    if (phase != Phase::PLAYING)
        return phase == Phase::IDLE ? RpsReject::NO_MATCH : RpsReject::MATCH_OVER;
    if (moves_this_round != 0)
        return RpsReject::OUT_OF_TURN;
    return std::nullopt;
}

RpsState::Events RpsState::commit(Events events) {
    // Starting from the earlier commitment chains the calls together. The newline marks where each
    // event ends, and any change to an event's JSON text changes the hash.
    Fnv1a64 hash(commitment);
    for (const RpsEvent& event : events)
        if (event.is_committed())
            hash.add(Bytes::of(event.json() + '\n'));
    commitment = hash.value();
    return events;
}
