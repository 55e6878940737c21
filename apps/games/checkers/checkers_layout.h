/*
 * Holds the geometry worked out once from the window's size, for use in both drawing and finding
 * what lies under a point.
 */
#pragma once

#include "apps/games/shell/game_frame.h"

// Where the parts of the draughts window lie.
struct CheckersLayout {
    static constexpr int NEW_BUTTON = 0, TWO_BUTTON = 1, COMPUTER_BUTTON = 2, BUTTON_COUNT = 3;

    explicit CheckersLayout(Size client);

    int cell_size() const { return board.cell.width; }
    Rect square_rect(int square) const;
    BoardHit hit(Point point) const;

    GameFrame frame;
    CellGrid board;
    CellGrid buttons;
};
