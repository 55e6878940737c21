#pragma once

#include <fmt/core.h>

#include "apps/games/gem_miner/gem_dig.h"
#include "apps/games/shell/banded_board.h"
#include "lib/desktop/keys_button.h"
#include "lib/gfx/canvas.h"

// Where the parts of the gem miner's window lie. A small field grows to fill the window; a field that the window has
// no room for at the usual smallest side shrinks, into the spare band first, so that every cell stays in view and in
// reach. A window too low even for that gives the field the status line's room, then the room of the header's buttons,
// which have keys and which a wide window shows beside the field instead, and only then shrinks the cells further.
struct GemMinerLayout : BandedBoard {
    static constexpr int CELL = 34, LARGEST_CELL = 46;
    // Below this side a cell is too small to point at with ease, or to hold its number: the bands give way first.
    static constexpr int SMALLEST_CELL = 12;
    // The least side that a cell shrinks to where even the bands that give way leave too little room; a cell too
    // small for its number shows it as a colour.
    static constexpr int TINY_CELL = 5;
    static constexpr int HEADER_H = 58, FOOTER_H = 34, MARGIN = 16, SPARE_H = 12;
    // The window's outline is drawn over the last rows of its client area: a field without the footer under it keeps
    // this much from the bottom edge, so that none of its cells is cut there.
    static constexpr int BOTTOM_EDGE = 2;
    static constexpr int BUTTON_W = 76, BUTTON_H = 30, BUTTON_GAP = 8;
    // The count of rubies left begins so far right of the margin, after the header's ruby; the texts' top.
    static constexpr int COUNT_X = 32, TEXT_TOP = 17;
    // A header without its buttons holds just its texts, with their top so far below its own.
    static constexpr int TEXTS_TOP = 2;
    static int texts_header_h() { return TEXTS_TOP + Canvas::font_h(Gfx::TITLE) + 3; }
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

    // The heights of the header and the footer. A window too narrow for the buttons between the header's texts gives
    // them rows of their own under the texts, where it has the room for that and for cells of the smallest side; a
    // window too low for the field with the usual bands gives the field the status line's room, and then the room of
    // the header's buttons, as far as that lets every cell show at the smallest side. Where nothing does, the bands
    // that leave the largest cells are kept, the earlier of equals.
    struct Bands {
        int header_h, footer_h;
    };
    static Bands bands(Size client, const GemField& field) {
        const int rows = rows_h(button_columns(client));
        const Bands choices[] = {
            {HEADER_H + rows, FOOTER_H}, {HEADER_H, FOOTER_H}, {HEADER_H, 0}, {texts_header_h(), 0}};
        const auto side_of = [&](Bands choice) { return side(client, field, choice.header_h, choice.footer_h); };
        const Bands* best = nullptr;
        for (const Bands& choice : choices) {
            if (side_of(choice) >= SMALLEST_CELL)
                return choice;
            if (!best || side_of(choice) > side_of(*best))
                best = &choice;
        }
        return *best;
    }
    static int side(Size client, const GemField& field, int header, int footer) {
        return std::min((client.width - 2 * MARGIN) / field.columns(),
                        (client.height - header - std::max(footer, BOTTOM_EDGE)) / field.rows());
    }

    // The height of the header's row of texts, across which its ruby is centred.
    int texts_h() const { return std::min(header.height(), HEADER_H); }

    // The rubies left to stake, and the time.
    std::string count;
    std::string time;
    GemMinerLayout(Size client, const GemDig& dig) : GemMinerLayout(client, dig, bands(client, dig.field())) {}
    GemMinerLayout(Size client, const GemDig& dig, Bands bands) : BandedBoard(client, bands.header_h, bands.footer_h) {
        const GemField& field = dig.field();
        const int across = (client.width - 2 * MARGIN) / field.columns();
        const int down = (middle.height() - SPARE_H) / field.rows();
        int side = std::min({across, down, LARGEST_CELL});
        if (side < CELL)
            side = std::max(std::min(across, (middle.height() - (footer.empty() ? BOTTOM_EDGE : 0)) / field.rows()),
                            TINY_CELL);
        cells = CellGrid{.cell = {side, side}, .columns = field.columns(), .rows = field.rows()}.centered_in(middle);
        count = std::to_string(field.gem_count() - field.stakes());
        time = fmt::format("{}:{:02}", dig.seconds() / 60, dig.seconds() % 60);
        // Room is kept for a count of two digits and a time of two-digit minutes, so that the buttons do not come
        // and go as they change.
        const auto width = [](const std::string& text, std::string_view widest) {
            return std::max(Canvas::text_w(text, Gfx::TITLE), Canvas::text_w(widest, Gfx::TITLE));
        };
        const bool texts_only = header.height() < HEADER_H;
        place_header(COUNT_X + width(count, "00"), width(time, "00:00"),
                     {.margin = MARGIN,
                      .text_top = texts_only ? TEXTS_TOP : TEXT_TOP,
                      .text_h = Canvas::font_h(Gfx::TITLE),
                      .button = {BUTTON_W, BUTTON_H},
                      .gap = BUTTON_GAP,
                      .count = texts_only ? 0 : NEW_BUTTON + 1});
        if (texts_only)
            place_beside();
        if (buttons.count() <= NEW_BUTTON && header.height() <= HEADER_H)
            place_keys_button(texts_only, field);
        if (header.height() > HEADER_H) {
            const int columns = button_columns(client);
            buttons = CellGrid{.cell = {BUTTON_W, BUTTON_H},
                               .gap = BUTTON_GAP,
                               .columns = columns,
                               .rows = ceil_div(NEW_BUTTON + 1, columns)}
                          .centered_across(header.inset(0, HEADER_H - BUTTON_GAP / 2, 0, 0));
        }
    }

    // A header too low for its buttons leaves them the room left of the field where a wide window has it, in a row, two
    // rows of two or a column, whichever fits the first.
    void place_beside() {
        const Rect beside =
            Rect::between(middle.left() + MARGIN, middle.top(), cells.bounds().left() - MARGIN, middle.bottom());
        for (const int columns : {NEW_BUTTON + 1, 2, 1}) {
            const CellGrid grid = CellGrid{.cell = {BUTTON_W, BUTTON_H},
                                           .gap = BUTTON_GAP,
                                           .columns = columns,
                                           .rows = ceil_div(NEW_BUTTON + 1, columns)}
                                      .centered_in(beside);
            if (beside.contains(grid.bounds())) {
                buttons = grid;
                return;
            }
        }
    }

    // The button of keys stands after the buttons kept between the header's texts, or beside the field where the
    // header has no room for it. Where neither has, the cells shrink to leave it a row above the field or a column
    // beside it, whichever keeps them the larger.
    void place_keys_button(bool texts_only, const GemField& field) {
        const int top = texts_only ? TEXTS_TOP : (header.height() - BUTTON_H) / 2;
        if (BandedBoard::place_keys({BUTTON_W, BUTTON_H}, BUTTON_GAP, top,
                                    texts_only ? header.height() - 2 * TEXTS_TOP : BUTTON_H))
            return;
        if (place_keys_beside())
            return;
        const int bottom = footer.empty() ? BOTTOM_EDGE : 0;
        const Rect above = middle.inset(0, BUTTON_H + BUTTON_GAP, 0, 0);
        const int column = KeysButton::least_width() + BUTTON_GAP / 2;
        const int above_side =
            std::min((above.width() - 2 * MARGIN) / field.columns(), (above.height() - bottom) / field.rows());
        const int beside_side =
            std::min((middle.width() - 2 * column) / field.columns(), (middle.height() - bottom) / field.rows());
        const int side = std::max(above_side, middle.height() >= BUTTON_H ? beside_side : 0);
        if (side < TINY_CELL)
            return;
        const CellGrid grid{.cell = {side, side}, .columns = field.columns(), .rows = field.rows()};
        if (side == above_side) {
            cells = grid.centered_in(above);
            keys = Rect::at(middle.left() + (middle.width() - KeysButton::width()) / 2, middle.top() + BUTTON_GAP / 2,
                            KeysButton::width(), BUTTON_H);
        } else {
            cells = grid.centered_in(middle);
            place_keys_beside();
        }
    }
    // Beside the field it may narrow to its label.
    bool place_keys_beside() {
        const Rect beside = Rect::between(middle.left(), middle.top(), cells.bounds().left(), middle.bottom());
        const int narrowed = std::min(KeysButton::width(), beside.width() - BUTTON_GAP / 2);
        if (narrowed < KeysButton::least_width() || beside.height() < BUTTON_H)
            return false;
        keys = Rect::at(beside.left() + (beside.width() - narrowed) / 2, beside.top() + BUTTON_GAP / 2, narrowed,
                        std::min(BUTTON_H, beside.height() - BUTTON_GAP / 2));
        return true;
    }
};
