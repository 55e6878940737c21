#include "apps/games/chess/chess_layout.h"

#include "apps/games/chess/chess_square.h"

namespace {

using ChessSquare::SIDE;

constexpr int PROMOTION_CHOICES = 4;

// Rows count from the top and ranks from the bottom; the same step leads either way.
int flipped(int index) {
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

Rect promo_panel_on(const GameFrame& frame, Rect board) {
    const Size size{std::clamp(frame.room(), 120, 380), frame.compact ? 30 : 64};
    const int x = std::max(board.center().x - size.width / 2, frame.margin);
    return Rect::at({std::min(x, frame.margin + frame.room() - size.width), board.center().y - size.height / 2}, size);
}

CellGrid promo_buttons_in(Rect panel, bool compact) {
    const int pad = compact ? 4 : 8, caption_h = compact ? 0 : 16;
    const Rect room = panel.inset(pad, pad + caption_h, pad, pad);
    const int width = (room.width() - (PROMOTION_CHOICES - 1) * pad) / PROMOTION_CHOICES;
    return {.origin = room.origin(), .cell = {width, room.height()}, .gap = pad, .columns = PROMOTION_CHOICES};
}

} // namespace

ChessLayout::ChessLayout(Size client)
    : frame(frame_for(client)),
      board(frame.squares(SIDE, std::max(frame.board_room(6), SIDE))),
      buttons(frame.buttons(BUTTON_COUNT, {150, frame.compact ? 22 : 32}, 8, frame.compact ? 5 : 8)),
      promo_panel(promo_panel_on(frame, board.bounds())),
      promo_buttons(promo_buttons_in(promo_panel, frame.compact)) {}

Rect ChessLayout::square_rect(int square) const {
    return board.rect(flipped(square));
}

std::optional<int> ChessLayout::cell_at(Point point) const {
    const auto index = board.index_at(point);
    return index ? std::optional(flipped(*index)) : std::nullopt;
}
