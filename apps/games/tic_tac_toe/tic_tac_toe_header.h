#pragma once

#include "apps/games/shell/game_frame.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_play.h"
#include "lib/gfx/canvas.h"

// Paints the top of the tic-tac-toe window: each side's wins, a pip for every round, and the status line.
class TicTacToeHeader {
public:
    TicTacToeHeader(Canvas& canvas, const TicTacToePlay& play, const GameFrame& frame)
        : canvas_(canvas), play_(play), game_(play.game()), frame_(frame) {}

    void draw() const { frame_.compact ? draw_compact_header() : draw_normal_header(); }

private:
    void draw_normal_header() const;
    void draw_compact_header() const;
    // Answers the room between the two.
    Rect draw_score_chips(int top, Size chip) const;
    void draw_score_chip(Rect box, TicTacToeRound::Mark mark, int wins) const;
    void draw_compact_pips(Rect room) const;
    CellGrid pips(int room, int height) const;
    void draw_pips(const CellGrid& pips) const;
    Color pip_color(int round) const;
    Color status_color() const;

    Canvas& canvas_;
    const TicTacToePlay& play_;
    const TicTacToeGame& game_;
    GameFrame frame_;
};
