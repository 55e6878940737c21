/*
 * Holds the spellings of moves, outcomes and refusals, each with a form for JSON and one for the
 * player. The public functions pick one half of a row, and the spelling_of overloads deal with
 * moves and outcomes out of range before a table is read.
 */
#include "apps/games/rock_paper_scissors/rps_rules.h"

#include "lib/base/text.h"

namespace {

struct Spelling {
    std::string_view in_json;
    std::string_view for_player;
};

// Indexed by ordinal, as are the tables below, so rows must follow the enums. The first column
// also serves parse_move.
constexpr Spelling MOVES[] = {{"R", "Rock"}, {"P", "Paper"}, {"S", "Scissors"}};
constexpr Spelling NO_MOVE = {"?", "Unknown"};
constexpr Spelling OUTCOMES[] = {{"WIN", "You win"}, {"LOSS", "You lose"}, {"DRAW", "Draw"}};

const Spelling& spelling_of(RpsMove move) {
    return Rps::is_valid(move) ? MOVES[ordinal(move)] : NO_MOVE;
}

const Spelling& spelling_of(RpsOutcome outcome) {
    // A value such as 7 becomes DRAW first, so the index stays within the three rows.
    return OUTCOMES[ordinal(Rps::or_draw(outcome))];
}
// Read without a range check, so each RpsReject needs its row here. The limit of 9 is written out
// and must change along with MOST_ROUNDS.
constexpr Spelling REASONS[] = {
    {"invalid_move", "That move is not Rock, Paper, or Scissors."},
    {"out_of_turn", "One move per round: wait for the next round."},
    {"match_over", "The match is over. Press N for a new match."},
    {"bad_rounds", "A match needs between 1 and 9 rounds."},
    {"no_match", "Start a new match first."},
};

} // namespace

std::optional<RpsMove> Rps::parse_move(std::string_view text) {
    // The whole text must be the letter: "r" gives ROCK, while "rock" and an empty text give
    // nothing.
    for (int index = 0; index < MOVE_COUNT; ++index)
        if (Text::upcase(text) == MOVES[index].in_json)
            return static_cast<RpsMove>(index);
    return std::nullopt;
}

std::string_view Rps::as_char(RpsMove move) {
    return spelling_of(move).in_json;
}

std::string_view Rps::as_str(RpsOutcome outcome) {
    return spelling_of(outcome).in_json;
}

std::string_view Rps::as_str(RpsReject reason) {
    return REASONS[ordinal(reason)].in_json;
}

std::string_view Rps::label(RpsMove move) {
    return spelling_of(move).for_player;
}

std::string_view Rps::word(RpsOutcome outcome) {
    return spelling_of(outcome).for_player;
}

std::string_view Rps::rejection_text(RpsReject reason) {
    return REASONS[ordinal(reason)].for_player;
}
