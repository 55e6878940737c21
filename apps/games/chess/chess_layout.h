#pragma once

#include "apps/games/shell/game_frame.h"

// Where the parts of the chess window lie. The board is seen from White's side.
struct ChessLayout {
    static constexpr int BUTTON_NEW_GAME = 0, BUTTON_MODE = 1, BUTTON_COUNT = 2;

    explicit ChessLayout(Size client);

    int cell_size() const { return board.cell.width; }
    Rect square_rect(int square) const;
    std::optional<int> cell_at(Point point) const;

    GameFrame frame;
    CellGrid board;
    CellGrid buttons;
    Rect promo_panel;
    CellGrid promo_buttons;
};
