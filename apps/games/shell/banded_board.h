#pragma once

#include <string_view>
#include <vector>

#include "apps/games/shell/game_frame.h"
#include "lib/desktop/app.h"

// A window that is a board of cells between a header with buttons and a footer. A board that is too large for its room
// is cut off there, for the eye and for the pointer alike.
struct BandedBoard {
    Rect header;
    Rect middle;
    Rect footer;
    CellGrid cells;
    CellGrid buttons;
    // The header's two texts: a number with its picture at the left margin, and a text that ends at the right one.
    Rect lead;
    Rect trail;
    // Where buttons are left out, the button that lists their keys.
    Rect keys;

    // What the header holds, from the left: the lead, the row of buttons and the trail.
    struct HeaderRow {
        int margin;
        int text_top;
        int text_h;
        Size button;
        int gap;
        int count;
    };

    constexpr BandedBoard(Size client, int header_h, int footer_h)
        : header(Rect::of(client).top_strip(header_h)),
          middle(Rect::of(client).inset(0, header_h, 0, footer_h)),
          footer(Rect::of(client).bottom_strip(footer_h)) {}

    // The buttons stay centred across the window as long as they clear both texts, and then between the texts. Those
    // that do not fit whole are left out from the end of the row; their keys still work.
    constexpr void place_header(int lead_w, int trail_w, const HeaderRow& row) {
        const Rect room = header.inset(row.margin, 0);
        lead = Rect::at(room.left(), row.text_top, lead_w, row.text_h);
        trail = Rect::at(room.right() - trail_w, row.text_top, trail_w, row.text_h);
        const Rect between =
            Rect::between(lead.right() + row.gap, header.top(), trail.left() - row.gap, header.bottom());
        for (int count = row.count; count > 0; --count) {
            const CellGrid row_of{.cell = row.button, .gap = row.gap, .columns = count};
            for (const Rect area : {header, between}) {
                buttons = row_of.centered_in(area);
                if (between.contains(buttons.bounds()))
                    return;
            }
        }
        buttons = CellGrid{.cell = row.button, .columns = 0};
    }

    // Where the row between the texts has left out buttons, the button of keys takes the room of as many more from
    // its end as it needs, and the row and it stay centred there. False where not even the button of keys fits.
    bool place_keys(Size button, int gap, int top, int height);

    // What the layout tells: the three bands, the board as far as it shows in its room, the header's texts, the status
    // line cut to its margins unless the footer was left out, and the buttons with their labels.
    struct Names {
        std::string_view board, lead, trail;
    };
    // What the header's texts and the buttons say, as drawn.
    struct Words {
        std::string_view lead, trail;
        FontId lead_font, trail_font;
        std::vector<std::string_view> labels;
    };
    std::vector<App::LayoutBox> boxes(Names names, const Words& words, int margin, std::string_view status) const;

    constexpr BoardHit hit(Point point) const {
        return {middle.contains(point) ? cells.index_at(point) : std::nullopt, buttons.index_at(point)};
    }
};
