#pragma once

#include <fmt/core.h>

#include "apps/games/gem_miner/gem_dig.h"
#include "apps/games/shell/banded_board.h"
#include "lib/gfx/canvas.h"

// Where the parts of the gem miner's window lie. A small field grows to fill the window; a field that the window has
// no room for at the usual smallest side shrinks, into the spare band first, so that every cell stays in view and in
// reach.
struct GemMinerLayout : BandedBoard {
    static constexpr int CELL = 34, LARGEST_CELL = 46;
    // Below this side a cell is too small to point at; a field that would need it is cut off by the bands.
    static constexpr int SMALLEST_CELL = 12;
    static constexpr int HEADER_H = 58, FOOTER_H = 34, MARGIN = 16, SPARE_H = 12;
    static constexpr int BUTTON_W = 76, BUTTON_H = 30, BUTTON_GAP = 8;
    // The count of rubies left begins so far right of the margin, after the header's ruby; the texts' top.
    static constexpr int COUNT_X = 32, TEXT_TOP = 17;
    // It follows the buttons of the sizes.
    static constexpr int NEW_BUTTON = GemDig::SIZE_COUNT;
    static constexpr std::string_view NEW_LABEL = "New dig";

    static constexpr Size INITIAL_SIZE{GemDig::LARGEST.columns * CELL + 2 * MARGIN,
                                       HEADER_H + GemDig::LARGEST.rows* CELL + FOOTER_H + SPARE_H};

    // The buttons' columns in a row of their own under the header's texts: all four, or two rows of two, or one
    // column. No columns where they stand in one row between the texts.
    static int button_columns(Size client) {
        const int texts_w = COUNT_X + Canvas::text_w("00", Gfx::TITLE) + Canvas::text_w("00:00", Gfx::TITLE);
        const int between = client.width - 2 * MARGIN - texts_w - 2 * BUTTON_GAP;
        if (between >= (NEW_BUTTON + 1) * (BUTTON_W + BUTTON_GAP) - BUTTON_GAP)
            return 0;
        const int across = (client.width - 2 * MARGIN + BUTTON_GAP) / (BUTTON_W + BUTTON_GAP);
        return across >= NEW_BUTTON + 1 ? NEW_BUTTON + 1 : std::max(std::min(across, 2), 1);
    }
    static int rows_h(int columns) { return columns ? ceil_div(NEW_BUTTON + 1, columns) * (BUTTON_H + BUTTON_GAP) : 0; }

    // A window too narrow for the buttons between the header's texts gives them rows of their own under the texts,
    // where the window has the room for that and for every cell of the field; a window too low for the field with its
    // status line gives the status line's room to the field, where that lets every cell show.
    static int header_h(Size client, const GemField& field) {
        const int rows = rows_h(button_columns(client));
        const int least = std::min(side(client, field, HEADER_H, FOOTER_H), SMALLEST_CELL);
        return rows && side(client, field, HEADER_H + rows, FOOTER_H) >= least ? HEADER_H + rows : HEADER_H;
    }
    static int footer_h(Size client, const GemField& field) {
        const int header = header_h(client, field);
        return side(client, field, header, FOOTER_H) < SMALLEST_CELL && side(client, field, header, 0) >= SMALLEST_CELL
                   ? 0
                   : FOOTER_H;
    }
    static int side(Size client, const GemField& field, int header, int footer) {
        return std::min((client.width - 2 * MARGIN) / field.columns(),
                        (client.height - header - footer) / field.rows());
    }

    // The rubies left to stake, and the time.
    std::string count;
    std::string time;

    GemMinerLayout(Size client, const GemDig& dig)
        : BandedBoard(client, header_h(client, dig.field()), footer_h(client, dig.field())) {
        const GemField& field = dig.field();
        const int across = (client.width - 2 * MARGIN) / field.columns();
        const int down = (middle.height() - SPARE_H) / field.rows();
        int side = std::min({across, down, LARGEST_CELL});
        if (side < CELL)
            side = std::max(std::min(across, middle.height() / field.rows()), SMALLEST_CELL);
        cells = CellGrid{.cell = {side, side}, .columns = field.columns(), .rows = field.rows()}.centered_in(middle);
        count = std::to_string(field.gem_count() - field.stakes());
        time = fmt::format("{}:{:02}", dig.seconds() / 60, dig.seconds() % 60);
        // Room is kept for a count of two digits and a time of two-digit minutes, so that the buttons do not come
        // and go as they change.
        const auto width = [](const std::string& text, std::string_view widest) {
            return std::max(Canvas::text_w(text, Gfx::TITLE), Canvas::text_w(widest, Gfx::TITLE));
        };
        place_header(COUNT_X + width(count, "00"), width(time, "00:00"),
                     {.margin = MARGIN,
                      .text_top = TEXT_TOP,
                      .text_h = Canvas::font_h(Gfx::TITLE),
                      .button = {BUTTON_W, BUTTON_H},
                      .gap = BUTTON_GAP,
                      .count = NEW_BUTTON + 1});
        if (header.height() > HEADER_H) {
            const int columns = button_columns(client);
            buttons = CellGrid{.cell = {BUTTON_W, BUTTON_H},
                               .gap = BUTTON_GAP,
                               .columns = columns,
                               .rows = ceil_div(NEW_BUTTON + 1, columns)}
                          .centered_across(header.inset(0, HEADER_H - BUTTON_GAP / 2, 0, 0));
        }
    }
};
