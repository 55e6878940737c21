#pragma once

#include <string_view>

#include "apps/games/chess/chess_animation.h"
#include "apps/games/chess/chess_search_session.h"

// A game of chess as the players meet it: the position with the cursor, the selected piece, the promotion chooser and
// the computer's turn.
class ChessGame {
public:
    // The computer plays Black.
    enum class Mode { TWO_PLAYERS, COMPUTER };

    static constexpr int AI_DEPTH = 2, AI_STEP_BUDGET = 8;

    explicit ChessGame(Mode mode = Mode::TWO_PLAYERS, const ChessState& state = {});

    Mode mode() const { return mode_; }
    const ChessState& state() const { return state_; }
    int cursor() const { return cursor_; }
    std::optional<int> selected() const { return selected_; }
    std::optional<ChessMove> last_move() const { return last_move_; }
    const std::optional<ChessAnimation>& animation() const { return animation_; }
    std::string_view message() const { return message_; }
    bool thinking() const { return ai_.has_value(); }
    bool human_can_act() const { return !state_.terminal() && !thinking(); }
    // The legal moves of the selected piece.
    ChessMoves selected_moves() const;

    // The chooser offers one move for each piece that the pawn can become.
    bool promotion_open() const { return !promo_moves_.empty(); }
    const ChessMoves& promo_moves() const { return promo_moves_; }
    int promo_index() const { return promo_index_; }

    void toggle_mode();
    void move_cursor(ChessSquare::Step step);
    // Selects or deselects the piece on the square, or moves the selected one there.
    void click_square(int square);
    // The same for the cursor's square, or says why not.
    void activate_board();
    // Also closes the chooser.
    void cancel_selection();
    void clear_message() { message_ = {}; }

    void move_promotion_choice(int step);
    void confirm_promotion(int index) { play_move(promo_moves_.at(index)); }
    void choose_promotion_type(ChessKind kind);

    // One slice of the computer's search. Its move is played as soon as it is found.
    void advance_ai();
    // Answers whether there is an animation to draw, or its end.
    bool advance_animation(Ticks now);

private:
    void choose_move(ChessMoves matches);
    void play_move(ChessMove move);
    void drop_selection();
    void maybe_start_ai();

    Mode mode_;
    ChessState state_;
    int cursor_ = ChessSquare::at(4, 1);
    std::optional<int> selected_;
    ChessMoves promo_moves_;
    int promo_index_ = 0;
    std::string_view message_;
    std::optional<ChessSearchSession> ai_;
    std::optional<ChessMove> last_move_;
    std::optional<ChessAnimation> animation_;
};
