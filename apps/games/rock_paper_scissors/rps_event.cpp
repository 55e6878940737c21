/*
 * Writes an event as one JSON object: json() visits the variant, the fields() overload for its
 * kind gives the members, and the braces go around them once.
 */
#include "apps/games/rock_paper_scissors/rps_event.h"

#include <fmt/core.h>

namespace {

// Bare members without braces, so that a score lies flat among the other members of its event.
std::string fields(const RpsScore& score) {
    return fmt::format(R"("wins":{},"losses":{},"draws":{})", score.wins, score.losses, score.draws);
}

std::string fields(const RpsEvent::MatchStarted& event) {
    return fmt::format(R"("event":"match_started","seed":{},"rounds":{})", event.seed, event.rounds);
}

std::string fields(const RpsEvent::MoveAccepted& event) {
    return fmt::format(R"("event":"move_accepted","round":{},"move":"{}")", event.round, Rps::as_char(event.move));
}

std::string fields(const RpsEvent::AiMoved& event) {
    return fmt::format(R"("event":"ai_moved","round":{},"move":"{}")", event.round, Rps::as_char(event.move));
}

std::string fields(const RpsEvent::RoundResolved& event) {
    return fmt::format(R"("event":"round_resolved","round":{},"result":"{}",{})", event.round,
                       Rps::as_str(event.result), fields(event.score));
}

std::string fields(const RpsEvent::MatchOver& event) {
    // The hash is a string of 0x and 16 digits, padded with zeros: 255 becomes 0x00000000000000ff.
    return fmt::format(R"("event":"match_over",{},"hash":"{:#018x}")", fields(event.score), event.hash);
}

std::string fields(const RpsEvent::Rejected& event) {
    return fmt::format(R"("event":"rejected","reason":"{}")", Rps::as_str(event.reason));
}

} // namespace

std::string RpsEvent::json() const {
    // A new kind of event does not compile until it has its own fields().
    return '{' + std::visit([](const auto& event) { return fields(event); }, details) + '}';
}
