/*
 * Turns the player's actions into moves and keeps what the window shows beside the match: the
 * cursor, the growing mark and the last refusal. Each new placement or request for a round
 * overwrites the refusal, so the status speaks of the latest one.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_play.h"

#include <fmt/core.h>

#include "apps/games/tic_tac_toe/tic_tac_toe_cpu.h"
#include "lib/base/numbers.h"
#include "lib/platform/port.h"

namespace {

// By refusal.
constexpr std::string_view MESSAGES[] = {
    "There is no such square.",
    "That square is already taken.",
    "This round is over. Start the Next Round.",
    "Finish this round before starting the next.",
    "This match is over. Start a New Match.",
    "",
};

// By status.
constexpr std::string_view MATCH_RESULTS[] = {"", "X wins the match!", "O wins the match!", "The match is drawn."};

} // namespace

std::string TicTacToePlay::status_text() const {
    const TicTacToeRound& round = game_.round();
    const int number = game_.round_number();
    if (refusal_)
        return std::string(MESSAGES[ordinal(*refusal_)]);
    if (game_.over())
        return std::string(MATCH_RESULTS[ordinal(game_.status())]);
    // A draw also counts as over, so it must be tested before the branch that names a winner.
    if (round.status() == TicTacToeRound::Status::DRAW)
        return fmt::format("Round {} is drawn.", number);
    if (round.over())
        return fmt::format("{} wins round {}!", mark_name(round.turn()), number);
    return fmt::format("Round {} of {}  •  {} to move", number, game_.rounds(),
                       mode_ == Mode::COMPUTER ? "X (You)" : mark_name(round.turn()));
}

void TicTacToePlay::set_cursor(int cell) {
    cursor_ = cell;
    refusal_.reset();
}

void TicTacToePlay::place_at(int cell) {
    place(cell);
    maybe_cpu_move();
}

void TicTacToePlay::next_round() {
    refusal_ = game_.next_round();
    // A refused request leaves the cursor and the growing mark as they were.
    if (refusal_)
        return;
    cursor_ = CENTER;
    placement_.reset();
    maybe_cpu_move();
}

bool TicTacToePlay::advance_animation(Ticks now) {
    if (!placement_)
        return false;
    // Still answers true on the call that ends the growth, so that the mark gets a last frame at
    // full size.
    if (now - placement_->at >= PLACE_TICKS)
        placement_.reset();
    return true;
}

void TicTacToePlay::place(int cell) {
    refusal_ = game_.place(cell);
    if (!refusal_) {
        cursor_ = cell;
        placement_ = {cell, Port::ticks()};
    }
}

// The reply goes through place, so it takes over the cursor and the growth animation from the
// player's own mark.
void TicTacToePlay::maybe_cpu_move() {
    if (const auto cell = TicTacToeCpu::select_cell(game_.round()); cell && mode_ == Mode::COMPUTER)
        place(*cell);
}
