#pragma once

#include "apps/games/tic_tac_toe/tic_tac_toe_art.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_header.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_layout.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_play.h"

// Paints the tic-tac-toe window: the header, the board with its marks and the winning line, and the footer.
class TicTacToePainter {
public:
    TicTacToePainter(Canvas& canvas, const TicTacToePlay& play, BoardHit hot)
        : canvas_(canvas), play_(play), round_(play.game().round()), hot_(hot), layout_(canvas.size()) {}

    void draw() const;
    // Every text that `draw` writes, cut as drawn: the header's, then the key hint's.
    static std::vector<TicTacToeText> texts(const TicTacToePlay& play, const GameFrame& frame);

private:
    void draw_cell(int cell) const;
    TicTacToeArt::Look mark_look(int cell, Color fill) const;
    void draw_winning_line(const TicTacToeRound::Line& line) const;
    void draw_footer() const;
    Color win_color() const { return TicTacToeArt::mark_color(round_.turn()); }

    Canvas& canvas_;
    const TicTacToePlay& play_;
    const TicTacToeRound& round_;
    BoardHit hot_;
    TicTacToeLayout layout_;
};
