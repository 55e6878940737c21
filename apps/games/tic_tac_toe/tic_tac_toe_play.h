#pragma once

#include <string>

#include "apps/games/tic_tac_toe/tic_tac_toe_game.h"
#include "lib/platform/hw.h"

// A tic-tac-toe match as the players meet it: with the cursor, the newest mark and what to tell them. The computer,
// when it plays, answers at once.
class TicTacToePlay {
public:
    enum class Mode { TWO_PLAYERS, COMPUTER };

    // A mark that is still growing.
    struct Placement {
        int cell;
        Ticks at;
    };

    static constexpr int PLACE_TICKS = 18;

    explicit TicTacToePlay(Mode mode = Mode::TWO_PLAYERS) : mode_(mode) {}

    static std::string_view mark_name(TicTacToeRound::Mark mark) { return mark == TicTacToeRound::Mark::X ? "X" : "O"; }

    Mode mode() const { return mode_; }
    const TicTacToeGame& game() const { return game_; }
    int cursor() const { return cursor_; }
    std::optional<Placement> placement() const { return placement_; }
    // Why the last action was turned down. It takes the place of the status.
    std::optional<TicTacToeRefusal> refusal() const { return refusal_; }
    std::string status_text() const;

    void set_cursor(int cell);
    void place_at(int cell);
    void next_round();
    // Answers whether there is an animation to draw, or its end.
    bool advance_animation(Ticks now);

private:
    static constexpr int CENTER = 4;

    void place(int cell);
    void maybe_cpu_move();

    Mode mode_;
    TicTacToeGame game_;
    int cursor_ = CENTER;
    std::optional<Placement> placement_;
    std::optional<TicTacToeRefusal> refusal_;
};
