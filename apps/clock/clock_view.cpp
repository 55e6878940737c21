/*
 * Turns the column of pieces that a view describes into placed texts and rows of buttons for one
 * window size. layout() first tries to split rows whose labels would be cut, then keeps the pieces
 * at their own tops if all of them fit the height. Otherwise pack() closes the gaps, moves them up
 * and gives some up by rank. buttons() skips all this and lists every button, so that keys work
 * for the ones not shown.
 */
#include "apps/clock/clock_view.h"

#include <algorithm>
#include <iterator>

#include "lib/gfx/theme.h"
#include "lib/platform/clock.h"
#include "lib/ui/ui.h"

namespace {

constexpr int BUTTON_GAP = 12, FIGURES_H = 70, CAPTION_H = 20;
// A low window packs the parts of a view between the segments and this margin, one gap apart.
constexpr int PACKED_TOP = ClockView::CONTENT_TOP - 8, PACKED_MARGIN = 4, PACKED_GAP = 8;

int small_figures_h() {
    return Canvas::font_h(Gfx::TITLE) + 4;
}

} // namespace

CellGrid ClockView::ButtonRow::grid(Size client) const {
    const int count = count_of(buttons);
    // Adding one gap to the room lets each button count as its width plus a gap. Four buttons in a
    // window 400 wide get (400 - 32 + 12) / 4 - 12 = 83 each. The row must hold at least one
    // button, since the count divides.
    const int width = std::min(widest, (client.width - 2 * MARGIN + BUTTON_GAP) / count - BUTTON_GAP);
    return CellGrid{{}, {width, BUTTON_H}, BUTTON_GAP, count}.centered_across(Rect::of(client).moved(0, top));
}

bool ClockView::ButtonRow::labels_fit(Size client) const {
    const int width = grid(client).cell.width;
    return std::ranges::all_of(
        buttons, [&](const Button& button) { return Canvas::text_w(button.label) + 2 * LABEL_PADDING <= width; });
}

ClockView::Text ClockView::Text::at(Point corner, std::string text, FontId font, Color color) {
    // The box is measured before the return moves the text away.
    const Rect box = Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)});
    return {std::move(text), box, font, color};
}

Rect ClockView::Text::drawn() const {
    return box.centered({Canvas::text_w(text, font), Canvas::font_h(font)});
}

App::LayoutBox ClockView::Text::layout_box() const {
    return {.kind = App::LayoutBox::Kind::TEXT, .name = text, .rect = drawn(), .text = text, .font = font};
}

int ClockView::Piece::height(bool small_figures) const {
    if (kind == Kind::FIGURES)
        return small_figures ? small_figures_h() : FIGURES_H;
    return kind == Kind::CAPTION ? CAPTION_H : BUTTON_H;
}

// The line under the figures belongs to them; other parts keep a gap.
int ClockView::packed_h(const std::vector<Piece>& pieces, bool small_figures) {
    // The alarm's figures, caption and two rows take 70 + 20 + 8 + 40 + 8 + 40 = 186 with the big
    // font.
    int total = 0;
    for (size_t index = 0; index < pieces.size(); ++index) {
        const bool gap = index > 0 && pieces[index].kind != Piece::Kind::CAPTION;
        total += pieces[index].height(small_figures) + (gap ? PACKED_GAP : 0);
    }
    return total;
}

void ClockView::split_rows(std::vector<Piece>& pieces, Size client) {
    for (size_t index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        if (piece.kind != Piece::Kind::ROW || piece.row.buttons.size() < 2 || piece.row.labels_fit(client))
            continue;
        // The upper row takes the odd button: five split into three and two.
        std::vector<Button> second(piece.row.buttons.begin() + ceil_div(count_of(piece.row.buttons), 2),
                                   piece.row.buttons.end());
        piece.row.buttons.resize(piece.row.buttons.size() - second.size());
        const int moved = BUTTON_H + PACKED_GAP;
        // Copied after the upper row was cut, so the lower one keeps the same rank and width limit
        // and needs only its own top and buttons.
        Piece lower = piece;
        lower.top += moved;
        lower.row.buttons = std::move(second);
        for (size_t later = index + 1; later < pieces.size(); ++later)
            pieces[later].top += moved;
        // Each half stays one row, whether or not its labels fit.
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(++index), std::move(lower));
    }
}

bool ClockView::holds(const std::vector<Piece>& pieces, Size client) {
    return packed_h(pieces, true) <= client.height - PACKED_MARGIN - PACKED_TOP;
}

// A piece given up comes back where one of a higher rank has gone too and left it the room, as the line under the
// figures does where the buttons have no room at all.
bool ClockView::pack(std::vector<Piece>& pieces, Size client) {
    bool small_figures = false;
    const int bottom = client.height - PACKED_MARGIN;
    const std::vector<Piece> all = pieces;
    // Each round gives up one rank, starting at the lowest: the figures shrink and other pieces
    // go. It ends once the rest fits.
    for (int rank = 0; packed_h(pieces, small_figures) > bottom - PACKED_TOP; ++rank) {
        for (const Piece& piece : pieces)
            small_figures |= piece.kind == Piece::Kind::FIGURES && piece.rank == rank;
        std::erase_if(pieces,
                      [&](const Piece& piece) { return piece.kind != Piece::Kind::FIGURES && piece.rank == rank; });
        // With no higher rank left there is nothing more to give up, so the loop must stop even if
        // the figures alone are too tall.
        if (std::ranges::all_of(pieces, [&](const Piece& piece) { return piece.rank <= rank; }))
            break;
    }
    std::vector<const Piece*> given_up;
    // A piece is known by its top, so the tops in one view must differ. The pointers lead into
    // `all`, which stays unchanged while `pieces` is replaced.
    for (const Piece& piece : all)
        if (std::ranges::none_of(pieces, [&](const Piece& kept) { return kept.top == piece.top; }))
            given_up.push_back(&piece);
    // The highest rank gets the first chance at the room that is left.
    std::ranges::sort(given_up, std::greater{}, &Piece::rank);
    for (const Piece* piece : given_up) {
        std::vector<Piece> with = pieces;
        const auto later = std::ranges::find_if(with, [&](const Piece& kept) { return kept.top > piece->top; });
        with.insert(later, *piece);
        if (packed_h(with, small_figures) <= bottom - PACKED_TOP)
            pieces = std::move(with);
    }
    // The next step reads the first piece, so an empty column ends here.
    if (pieces.empty())
        return small_figures;
    // The column moves up no further than it must. For the alarm at a height of 260, the bottom is
    // 256 and 256 - 186 = 70, so the figures start at 70 rather than 72. It never starts above
    // PACKED_TOP.
    int top = std::max(PACKED_TOP, std::min(pieces.front().top, bottom - packed_h(pieces, small_figures)));
    for (size_t index = 0; index < pieces.size(); ++index) {
        top += index > 0 && pieces[index].kind != Piece::Kind::CAPTION ? PACKED_GAP : 0;
        pieces[index].top = top;
        top += pieces[index].height(small_figures);
    }
    return small_figures;
}

ClockView::Layout ClockView::layout(Size client) {
    std::vector<Piece> kept = pieces(client);
    const auto fits_in_place = [&](const std::vector<Piece>& some) {
        return std::ranges::all_of(
            some, [&](const Piece& piece) { return piece.top + piece.height(false) <= client.height; });
    };
    // Rows split in two only where the window has the height for all of it in place.
    if (std::vector<Piece> split = kept; split_rows(split, client), fits_in_place(split))
        kept = std::move(split);
    const bool in_place = fits_in_place(kept);
    // pack() changes `kept`, so it runs only when the pieces do not fit in place.
    const bool small_figures = !in_place && pack(kept, client);

    Layout layout;
    const int room = client.width - 2 * MARGIN;
    for (const Piece& piece : kept) {
        const Rect box = Rect::at(0, piece.top, client.width, piece.height(small_figures));
        // Packing can still leave a piece that is too tall, and that one is not shown.
        if (box.bottom() > client.height)
            continue;
        if (piece.kind == Piece::Kind::ROW) {
            layout.rows.push_back(piece.row);
            // Views leave the row's own top at 0; grid() needs the final one.
            layout.rows.back().top = piece.top;
        } else if (piece.kind == Piece::Kind::CAPTION) {
            layout.texts.push_back({UI::ellipsis(piece.text, room), box, Gfx::UI, Theme::DIM});
        } else {
            // Figures too wide for the window take the smaller font too, even where the height is
            // enough.
            const bool huge = !small_figures && Canvas::text_w(piece.text, Gfx::HUGE) <= room;
            layout.texts.push_back({piece.text, box, huge ? Gfx::HUGE : Gfx::TITLE, Theme::TEXT});
        }
    }
    return layout;
}

std::vector<ClockView::Button> ClockView::buttons(Size client) {
    std::vector<Button> buttons;
    for (Piece& piece : pieces(client))
        std::ranges::move(piece.row.buttons, std::back_inserter(buttons));
    return buttons;
}

std::string ClockView::zone_label() {
    return Clock::offset() == 0 ? "UTC" : Clock::zone_name();
}
