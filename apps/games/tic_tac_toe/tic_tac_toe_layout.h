/*
 * Computes the window's geometry once from its size and maps points back to squares and buttons,
 * so that drawing and hit testing can use the same grids.
 */
#pragma once

#include <string_view>

#include "apps/games/shell/game_frame.h"

// Where the parts of the tic-tac-toe window lie.
struct TicTacToeLayout {
    static constexpr int NEXT_BUTTON = 0, NEW_BUTTON = 1, BUTTON_COUNT = 2;
    static constexpr std::string_view BUTTON_LABELS[BUTTON_COUNT] = {"Next Round", "New Match"};

    explicit TicTacToeLayout(Size client);

    int cell_size() const { return cells.cell.width; }
    BoardHit hit(Point point) const { return {cells.index_at(point), buttons.index_at(point)}; }

    GameFrame frame;
    Rect board;
    CellGrid cells;
    CellGrid buttons;
};
