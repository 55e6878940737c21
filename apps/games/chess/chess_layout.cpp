/*
 * Works out all the window's rectangles from its size alone. The frame comes first, then whether
 * labels fit, then the board, and the promotion panel is centred on that board. Squares and grid
 * cells number their rows in opposite directions, so flipped stands between them both in drawing
 * and in hit testing.
 */
#include "apps/games/chess/chess_layout.h"

#include "apps/games/chess/chess_square.h"

namespace {

using ChessSquare::SIDE;

constexpr int PROMOTION_CHOICES = 4, BOARD_SPARE = 6, FRAME = 2, LABEL_PAD = 3;

// Rows count from the top and ranks from the bottom; the same step leads either way.
int flipped(int index) {
    // File 4 on rank 1 becomes column 4 in row 6, and flipping that gives rank 1 again.
    return ChessSquare::at(ChessSquare::file(index), SIDE - 1 - ChessSquare::rank(index));
}

GameFrame frame_for(Size client) {
    const bool compact = client.height < 340 || client.width < 330;
    return {.client = client,
            .compact = compact,
            .margin = client.width < 280 ? 8 : 16,
            .header_h = compact ? 24 : 62,
            .footer_h = compact ? 34 : 70};
}

// A board of whole squares in the middle of its room, with a band for the labels below it when they have one.
CellGrid board_for(const GameFrame& frame, bool labelled) {
    const int band = labelled ? ChessLayout::LABEL_BAND : 0;
    // Rounds down to whole pixels: a room of 350 gives squares of 43 and a board of 344. The lower
    // bound keeps a square at least one pixel wide in a tiny window.
    const int cell = std::max(frame.board_room(BOARD_SPARE + band), SIDE) / SIDE;
    const Rect room = Rect::at(0, frame.header_h, frame.client.width, std::max(frame.middle_h() - band, SIDE * cell));
    return {.origin = room.centered({SIDE * cell, SIDE * cell}).origin(),
            .cell = {cell, cell},
            .columns = SIDE,
            .rows = SIDE};
}

bool labels_fit(const GameFrame& frame) {
    // The test measures the board with the band already taken off, so labels never shrink the
    // squares below LABELLED_FROM.
    return !frame.compact && board_for(frame, true).cell.width >= ChessLayout::LABELLED_FROM;
}

Rect promo_panel_on(const GameFrame& frame, Rect board) {
    const Size size{std::clamp(frame.room(), 120, 380), frame.compact ? 30 : 64};
    const int x = std::max(board.center().x - size.width / 2, frame.margin);
    return Rect::at({std::min(x, frame.margin + frame.room() - size.width), board.center().y - size.height / 2}, size);
}

CellGrid promo_buttons_in(Rect panel, bool compact) {
    const int pad = compact ? 4 : 8, caption_h = compact ? 0 : 16;
    const Rect room = panel.inset(pad, pad + caption_h, pad, pad);
    // Four buttons share the width with three gaps: a panel of 380 with a pad of 8 leaves 364,
    // less 24 is 340, so each gets 85.
    const int width = (room.width() - (PROMOTION_CHOICES - 1) * pad) / PROMOTION_CHOICES;
    return {.origin = room.origin(), .cell = {width, room.height()}, .gap = pad, .columns = PROMOTION_CHOICES};
}

} // namespace

// Members are initialised in the order the struct declares them, and each one here uses earlier
// ones, so that order must stay.
ChessLayout::ChessLayout(Size client)
    : frame(frame_for(client)),
      labelled(labels_fit(frame)),
      board(board_for(frame, labelled)),
      buttons(frame.buttons(BUTTON_COUNT, {150, frame.compact ? 22 : 32}, 8, frame.compact ? 5 : 8)),
      promo_panel(promo_panel_on(frame, board.bounds())),
      promo_buttons(promo_buttons_in(promo_panel, frame.compact)) {}

Rect ChessLayout::square_rect(int square) const {
    return board.rect(flipped(square));
}

Rect ChessLayout::file_label(int file) const {
    const Rect column = board.rect(file, SIDE - 1);
    return labelled ? Rect::at(column.left(), column.bottom() + FRAME, column.width(), LABEL_BAND - FRAME) : Rect{};
}

Rect ChessLayout::rank_label(int rank) const {
    const Rect row = board.rect(0, SIDE - 1 - rank);
    // With the board at 40 the label runs from 22 to 35. Nearer the window's edge it starts at 0
    // and gets narrower.
    const int left = std::max(board.origin.x - FRAME - LABEL_BAND, 0);
    return labelled ? Rect::between(left, row.top(), board.origin.x - FRAME - LABEL_PAD, row.bottom()) : Rect{};
}

std::optional<int> ChessLayout::cell_at(Point point) const {
    const auto index = board.index_at(point);
    return index ? std::optional(flipped(*index)) : std::nullopt;
}
