#pragma once

#include "apps/games/shell/game_frame.h"

// Where the parts of the chess window lie. The board is seen from White's side.
struct ChessLayout {
    static constexpr int BUTTON_NEW_GAME = 0, BUTTON_MODE = 1, BUTTON_COUNT = 2;

    explicit ChessLayout(Size client);

    // The squares' letters and numbers stand beside the board, where no piece can cover them: so much room is kept
    // under it for the letters, in a window that has it.
    static constexpr int LABEL_BAND = 16, LABELLED_FROM = 28;

    int cell_size() const { return board.cell.width; }
    Rect square_rect(int square) const;
    std::optional<int> cell_at(Point point) const;
    // Under the file's column and left of the rank's row, outside the board's frame. Empty when there are none.
    Rect file_label(int file) const;
    Rect rank_label(int rank) const;

    GameFrame frame;
    bool labelled;
    CellGrid board;
    CellGrid buttons;
    Rect promo_panel;
    CellGrid promo_buttons;
};
