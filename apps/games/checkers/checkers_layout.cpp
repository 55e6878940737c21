/*
 * Splits the window into header, board and footer, and maps points back to squares and buttons.
 */
#include "apps/games/checkers/checkers_layout.h"

#include "apps/games/checkers/checkers_square.h"

using CheckersSquare::SIDE;

CheckersLayout::CheckersLayout(Size client) {
    // Either side under 360 makes the layout compact, while the margin depends on width alone: 300
    // by 400 is compact with a margin of 16.
    const bool compact = client.height < 360 || client.width < 360;
    frame = {.client = client,
             .compact = compact,
             .margin = client.width < 280 ? 8 : 16,
             .header_h = compact ? 30 : 68,
             .footer_h = compact ? 40 : 80};
    board = frame.squares(SIDE, std::max(frame.board_room(8), 2 * SIDE));
    buttons = compact ? frame.buttons(BUTTON_COUNT, {client.width, 24}, 4, 5)
                      : frame.buttons(BUTTON_COUNT, {client.width, 32}, 8, 10);
}

Rect CheckersLayout::square_rect(int square) const {
    return board.rect(CheckersSquare::column(square), CheckersSquare::row(square));
}

BoardHit CheckersLayout::hit(Point point) const {
    const auto cell = board.index_at(point);
    // Cells count row by row, so division gives the row and the remainder the column.
    return {cell ? CheckersSquare::at(*cell / SIDE, *cell % SIDE) : std::nullopt, buttons.index_at(point)};
}
