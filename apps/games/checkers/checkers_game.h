#pragma once

#include <string>

#include "apps/games/checkers/checkers_animation.h"
#include "apps/games/checkers/checkers_state.h"

// A game of draughts as the players meet it: the position with the cursor, the selected piece and what to tell them.
class CheckersGame {
public:
    enum class Mode { TWO_PLAYERS, COMPUTER };

    static constexpr CheckersPlayer COMPUTER_PLAYER = CheckersPlayer::BLACK;

    explicit CheckersGame(Mode mode = Mode::COMPUTER, const CheckersState& state = {})
        : mode_(mode), state_(state), capture_required_(jumps_due(state)) {}

    Mode mode() const { return mode_; }
    const CheckersState& state() const { return state_; }
    int cursor() const { return cursor_; }
    std::optional<int> selected() const { return selected_; }
    std::optional<CheckersMove> last_hop() const { return last_hop_; }
    const std::optional<CheckersAnimation>& animation() const { return animation_; }
    std::string_view message() const { return message_; }
    std::string status_text() const;

    bool computer_turn() const;
    // Worked out once a move, for the notice asks for it in every frame.
    bool capture_required() const { return capture_required_; }
    CheckersMoves moves_from(int square) const;

    // Two columns along a row, or one row up or down.
    void move_cursor(int rows, int columns);
    // Selects or deselects the piece on the square, or moves the selected one there.
    void handle_cell(int square);
    void clear_selection();
    // Plays legal hops of one piece as one animation.
    void play(const CheckersMoves& hops);
    // Answers whether there is an animation to draw, or its end.
    bool advance_animation(Ticks now);

private:
    void toggle_piece(int square);
    static bool jumps_due(const CheckersState& state) { return !state.over() && are_jumps(state.legal_moves()); }

    Mode mode_;
    CheckersState state_;
    bool capture_required_;
    int cursor_ = 20; // the left end of Red's front row
    std::optional<int> selected_;
    std::string_view message_;
    std::optional<CheckersMove> last_hop_;
    std::optional<CheckersAnimation> animation_;
};
