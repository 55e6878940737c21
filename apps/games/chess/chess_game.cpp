/*
 * Turns clicks, keys and slices of search into moves on one position. Whether clicked, picked in
 * the chooser or found by the computer, a move ends in play_move, which starts its animation,
 * changes the position, drops the selection and starts the next search if one is due. The search
 * and the animation advance only when the caller calls advance_ai and advance_animation.
 */
#include "apps/games/chess/chess_game.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/platform/port.h"

ChessGame::ChessGame(Mode mode, const ChessState& state) : mode_(mode), state_(state) {
    maybe_start_ai();
}

ChessMoves ChessGame::selected_moves() const {
    ChessMoves moves = selected_ ? state_.legal_moves() : ChessMoves();
    std::erase_if(moves, [this](const ChessMove& move) { return move.from != selected_; });
    return moves;
}

void ChessGame::toggle_mode() {
    mode_ = mode_ == Mode::COMPUTER ? Mode::TWO_PLAYERS : Mode::COMPUTER;
    animation_.reset();
    drop_selection();
    maybe_start_ai();
}

void ChessGame::move_cursor(ChessSquare::Step step) {
    cursor_ = ChessSquare::beside(cursor_, step).value_or(cursor_);
    clear_message();
}

void ChessGame::click_square(int square) {
    if (!human_can_act())
        return;
    cursor_ = square;
    clear_message();

    ChessMoves matches = selected_moves();
    std::erase_if(matches, [square](const ChessMove& move) { return move.to != square; });
    if (!matches.empty())
        return choose_move(std::move(matches));

    // A second click on the selected piece deselects it, and a click on another own piece selects
    // that one instead.
    const bool selects = state_.at(square).belongs_to(state_.turn()) && selected_ != square;
    selected_ = selects ? std::optional(square) : std::nullopt;
    if (selects && selected_moves().empty())
        message_ = "No legal moves for that piece.";
}

void ChessGame::activate_board() {
    if (state_.terminal())
        message_ = "Game over. Press N for a new game.";
    else if (thinking())
        message_ = "Computer is thinking...";
    else
        click_square(cursor_);
}

void ChessGame::cancel_selection() {
    if (selected_)
        drop_selection();
}

void ChessGame::move_promotion_choice(int step) {
    if (promotion_open())
        promo_index_ = floor_mod(promo_index_ + step, count_of(promo_moves_));
}

void ChessGame::choose_promotion_type(ChessKind kind) {
    if (const auto move = std::ranges::find(promo_moves_, kind, &ChessMove::promo); move != promo_moves_.end())
        play_move(*move);
}

void ChessGame::advance_ai() {
    if (!ai_)
        return;
    ai_->step(AI_STEP_BUDGET);
    if (ai_->done())
        play_move(ai_->best_move().value()); // No search starts in a position without a move.
}

bool ChessGame::advance_animation(Ticks now) {
    if (!animation_)
        return false;
    // The call that ends the animation still answers true, so the caller can draw the board once
    // more without it.
    if (animation_->done(now))
        animation_.reset();
    return true;
}

// The matches share both squares, so more than one means a promotion, with a move for each piece
// to choose.
void ChessGame::choose_move(ChessMoves matches) {
    if (matches.size() == 1)
        return play_move(matches.front());
    promo_moves_ = std::move(matches);
    promo_index_ = 0;
}

void ChessGame::play_move(ChessMove move) {
    // This has to come before apply_move, as the animation starts from the position before the
    // move.
    animation_ = {state_, move, Port::ticks()};
    state_.apply_move(move);
    last_move_ = move;
    cursor_ = move.to;
    drop_selection();
    maybe_start_ai();
}

void ChessGame::drop_selection() {
    selected_.reset();
    promo_moves_.clear();
    clear_message();
}

void ChessGame::maybe_start_ai() {
    // A search belongs to the position it was started on, so it goes even when no new one follows.
    ai_.reset();
    if (mode_ == Mode::COMPUTER && state_.turn() == ChessColor::BLACK && !state_.terminal())
        ai_.emplace(state_, AI_DEPTH);
}
