#pragma once

#include "apps/games/shell/game_frame.h"

// A window that is a board of cells between a header with buttons and a footer. A board that is too large for its room
// is cut off there, for the eye and for the pointer alike.
struct BandedBoard {
    Rect header;
    Rect middle;
    Rect footer;
    CellGrid cells;
    CellGrid buttons;

    constexpr BandedBoard(Size client, int header_h, int footer_h)
        : header(Rect::of(client).top_strip(header_h)),
          middle(Rect::of(client).inset(0, header_h, 0, footer_h)),
          footer(Rect::of(client).bottom_strip(footer_h)) {}

    constexpr BoardHit hit(Point point) const {
        return {middle.contains(point) ? cells.index_at(point) : std::nullopt, buttons.index_at(point)};
    }
};
