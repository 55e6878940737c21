/*
 * Turns cursor moves and chosen squares into hops on the game state. Both a player's single hop
 * and the computer's whole turn go through the same playing routine, which changes the position at
 * once and leaves an animation to catch up with it. Notices last until the next input or hop, and
 * the status line shows them ahead of everything but the result.
 */
#include "apps/games/checkers/checkers_game.h"

#include "lib/platform/port.h"

namespace {

constexpr std::string_view CONTINUE_THE_JUMP = "Continue the jump with the selected piece.";
constexpr std::string_view CAPTURE_REQUIRED = "A capture is required.";
// By winner.
constexpr std::string_view RESULTS[] = {"", "Red wins!", "Black wins!", "Draw — 80 moves without progress."};

} // namespace

std::string CheckersGame::status_text() const {
    if (state_.over())
        return std::string(RESULTS[ordinal(state_.winner())]);
    if (!message_.empty())
        return std::string(message_);
    if (computer_turn())
        return "Computer is thinking…";
    if (capture_required())
        return std::string(state_.must_continue_from() ? CONTINUE_THE_JUMP : CAPTURE_REQUIRED);
    if (mode_ == Mode::COMPUTER)
        return "Red (you) to move";
    return state_.turn() == CheckersPlayer::RED ? "Red to move" : "Black to move";
}

bool CheckersGame::computer_turn() const {
    return mode_ == Mode::COMPUTER && state_.turn() == COMPUTER_PLAYER && !state_.over();
}

CheckersMoves CheckersGame::moves_from(int square) const {
    CheckersMoves moves = state_.legal_moves();
    // Starting from the legal moves of the whole side leaves nothing for an opponent's piece, or
    // for one that could only step while another must capture.
    std::erase_if(moves, [square](const CheckersMove& move) { return move.from != square; });
    return moves;
}

void CheckersGame::move_cursor(int rows, int columns) {
    const int column = CheckersSquare::column(cursor_);
    // The square straight above or below is a light one, so the cursor slips to the left where it can.
    const int target_column = rows == 0 ? column + 2 * columns : std::abs(column - 1);
    if (const auto square = CheckersSquare::at(CheckersSquare::row(cursor_) + rows, target_column)) {
        cursor_ = *square;
        message_ = {};
    }
}

void CheckersGame::handle_cell(int square) {
    cursor_ = square;
    message_ = {};
    if (state_.over())
        return;
    // The order of the cases matters: a legal destination wins over selecting, and a piece in the
    // middle of its jumps is dealt with before the toggling that could deselect it.
    if (computer_turn())
        message_ = "Wait for the computer.";
    else if (const auto move = selected_ ? state_.find_move(*selected_, square) : std::nullopt)
        play({*move});
    else if (state_.must_continue_from())
        message_ = square == selected_ ? "" : CONTINUE_THE_JUMP;
    else if (belongs_to(state_.board().at(square), state_.turn()))
        toggle_piece(square);
    else if (selected_)
        message_ = "Choose a highlighted destination.";
}

void CheckersGame::toggle_piece(int square) {
    if (square == selected_)
        selected_.reset();
    else if (moves_from(square).empty())
        message_ = capture_required() ? CAPTURE_REQUIRED : "That piece cannot move.";
    else
        selected_ = square;
}

void CheckersGame::clear_selection() {
    if (!state_.must_continue_from()) {
        selected_.reset();
        message_ = {};
    }
}

// The list must not be empty, as both the cursor and the animation take their destination from its
// last hop.
void CheckersGame::play(const CheckersMoves& hops) {
    for (const CheckersMove& hop : hops)
        last_hop_ = state_.apply_hop(hop.from, hop.to);
    capture_required_ = jumps_due(state_);
    cursor_ = last_hop_.value().to;
    // Keeps a piece that must jump again selected, and otherwise clears the selection.
    selected_ = state_.must_continue_from();
    message_ = {};
    animation_ = {hops, Port::ticks()};
}

bool CheckersGame::advance_animation(Ticks now) {
    if (!animation_)
        return false;
    if (animation_->done(now))
        animation_.reset();
    // Still true in the call that drops the animation.
    return true;
}
