#pragma once

#include <string>
#include <vector>

#include "apps/games/shell/game_frame.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_play.h"
#include "lib/gfx/canvas.h"

// A text of the window as drawn: cut to its room, and where it lies.
struct TicTacToeText {
    std::string name;
    Rect box;
    std::string text;
    FontId font;
    Color color;
};

// Paints the top of the tic-tac-toe window: each side's wins, a pip for every round, and the status line.
class TicTacToeHeader {
public:
    TicTacToeHeader(Canvas& canvas, const TicTacToePlay& play, const GameFrame& frame)
        : canvas_(canvas), play_(play), game_(play.game()), frame_(frame) {}

    void draw() const;
    // The texts that `draw` writes, in the order it writes them.
    static std::vector<TicTacToeText> texts(const TicTacToePlay& play, const GameFrame& frame);

private:
    void draw_normal_header() const;
    void draw_compact_header() const;
    void draw_score_chips(Rect row, int chip_w) const;
    void draw_score_chip(Rect box, TicTacToeRound::Mark mark) const;
    void draw_compact_pips(Rect room) const;
    CellGrid pips(int room, int height) const;
    void draw_pips(const CellGrid& pips) const;
    Color pip_color(int round) const;

    Canvas& canvas_;
    const TicTacToePlay& play_;
    const TicTacToeGame& game_;
    GameFrame frame_;
};

// A text centred on its line if it fits, else from the line's left and cut as hints are cut.
TicTacToeText centered_fit(std::string name, Rect line, std::string_view text, FontId font, Color color);
