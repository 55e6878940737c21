/*
 * Splits the client area into header, board and footer, with smaller bands when the height is
 * under 330, then fits the squares into the board.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_layout.h"

#include "apps/games/tic_tac_toe/tic_tac_toe_round.h"

TicTacToeLayout::TicTacToeLayout(Size client) {
    constexpr int SIDE = TicTacToeRound::SIDE;
    const bool compact = client.height < 330;
    frame = {.client = client,
             .compact = compact,
             .margin = client.width < 280 ? 10 : 16,
             .header_h = compact ? 34 : 78,
             .footer_h = compact ? 38 : 64};
    board = frame.board(std::max(frame.board_room(8), 24));

    const int pad = std::max(board.width() / 30, 4), gap = std::max(board.width() / 80, 2);
    // A board 300 wide gives pad 10, gap 3 and cells of (300 - 20 - 6) / 3 = 91; centring the grid
    // spreads the pixel lost to rounding.
    const int cell = (board.width() - 2 * pad - (SIDE - 1) * gap) / SIDE;
    cells = CellGrid{.cell = {cell, cell}, .gap = gap, .columns = SIDE, .rows = SIDE}.centered_in(board);
    buttons = frame.buttons(BUTTON_COUNT, {170, compact ? 24 : 32}, 8, compact ? 6 : 8);
}
