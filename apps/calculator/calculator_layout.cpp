/*
 * Fits the display, the keypad and the history into a window by trying arrangements from roomy to
 * tight until the keys can show their labels. The constructor does this through arrange, whose
 * last call leaves the display, the cell grid, the margin and keys_fit_ for the other methods to
 * read. Rectangles of keys and of the history's panel are not stored but worked out from that
 * state on each call, so painting and pointing use the same ones.
 */
#include "apps/calculator/calculator_layout.h"

#include <algorithm>

#include "lib/desktop/window.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 16, GAP = 10, TIGHT_GAP = 4;
// The least margin; at the right the keys keep clear of the window's resize grip all the same.
constexpr int TIGHT_MARGIN = 8;
constexpr int DISPLAY_PERCENT = 26, DISPLAY_H = 136, MIN_DISPLAY_H = 52;
constexpr int HISTORY_W = 220, HISTORY_PADDING = 6, WIDE_W = 560;
// A smaller keypad moves its keys closer together.
constexpr Size ROOMY{260, 360};
constexpr int TEXT_PADDING = 14, TEXT_INSET = 8, FIGURES_DROP = 8;
// The display's heights from which it has room for a second line, and for the largest figures.
constexpr int TWO_LINES_H = 80, HUGE_FIGURES_H = 110;

} // namespace

CalculatorLayout::CalculatorLayout(Size client, bool history_open) : client_(client), history_open_(history_open) {
    // A client 480 high gives 480 * 26 / 100 = 124, and one 600 high gives 156, held to 136. The
    // result is at least MIN_DISPLAY_H, which keeps the bounds of the clamp in the loop below in
    // order.
    const int display_bottom = std::clamp(client.height * DISPLAY_PERCENT / 100, MIN_DISPLAY_H, DISPLAY_H);
    const int gap = client.height >= ROOMY.height && pad_width() >= ROOMY.width ? GAP : TIGHT_GAP;
    if (arrange(Arrangement::TALL, MARGIN, gap, display_bottom))
        return;
    // Keys come before the display's height: a smaller window first narrows its margins and lowers the display as far
    // as the keys need, and then lays the keys out in fewer rows.
    for (const Arrangement arrangement : {Arrangement::TALL, Arrangement::LOW}) {
        const int rows = arrangement == Arrangement::TALL ? CalculatorKeypad::GRID_ROWS : CalculatorKeypad::LOW_ROWS;
        const int keys_h = rows * (Canvas::font_h(Gfx::SMALL) + TIGHT_GAP) - TIGHT_GAP;
        // The lowest edge of the display that still leaves each row the small font's height:
        // arrange divides keys_h + TIGHT_GAP by the rows and takes the gap off again. If the clamp
        // has to raise it to MIN_DISPLAY_H, the rows get too low and arrange answers false.
        const int bottom = client.height - TIGHT_MARGIN - keys_h - TIGHT_GAP;
        if (arrange(arrangement, TIGHT_MARGIN, TIGHT_GAP, std::clamp(bottom, MIN_DISPLAY_H, display_bottom)))
            return;
    }
    // Too small for any keypad: the display takes its room, and the keyboard still types.
    arrange(Arrangement::TALL, MARGIN, gap, display_bottom);
    // With the history open in a narrow window the display stays low, since history_rect starts at
    // the cells below it.
    if (!(history_open && !is_wide()))
        display_ = Rect::between(MARGIN, MARGIN, pad_width() - MARGIN, client.height - MARGIN);
}

bool CalculatorLayout::arrange(Arrangement arrangement, int margin, int gap, int display_bottom) {
    using namespace CalculatorKeypad;
    arrangement_ = arrangement;
    margin_ = margin;
    // In a wide window the history lies to the right of the keypad, so only a narrow one has keys
    // near the grip.
    const int right = is_wide() ? margin : std::max(margin, client_.width - Window::grip_mark_in(client_).left());
    display_ = Rect::between(margin, margin, pad_width() - right, display_bottom);
    const int columns = arrangement == Arrangement::TALL ? GRID_COLUMNS : LOW_COLUMNS;
    const int rows = arrangement == Arrangement::TALL ? GRID_ROWS : LOW_ROWS;
    const int top = display_bottom + gap;
    // Cells have one gap fewer than their number, hence a gap is added before the division and
    // taken off after it. A display 268 wide with gap 10 gives 278 / 4 - 10 = 59 for each of four
    // columns, and 2 pixels stay unused at the right. In a tiny window the sizes may turn
    // negative, which fails the test below.
    const Size cell{floor_div(display_.width() + gap, columns) - gap,
                    floor_div(client_.height - top - margin + gap, rows) - gap};
    cells_ = {{margin, top}, cell, gap, columns, rows};
    keys_fit_ = cell.height >= Canvas::font_h(key_font(cell)) && cell.width >= Canvas::font_h(Gfx::SMALL);
    return keys_fit_;
}

// Every label is measured, not just one key's, so keys of equal size share a font. SMALL is the
// fallback and is not measured at all, which is why callers compare its height with the key's
// themselves.
FontId CalculatorLayout::key_font(Size key) {
    const auto labels_fit = [&](FontId font) {
        return std::ranges::all_of(CalculatorKeypad::BUTTONS,
                                   [&](const auto& button) { return Canvas::text_w(button.label, font) <= key.width; });
    };
    if (key.height >= 34 && labels_fit(Gfx::TITLE))
        return Gfx::TITLE;
    return key.height >= 20 && labels_fit(Gfx::BOLD) ? Gfx::BOLD : Gfx::SMALL;
}

Rect CalculatorLayout::display_text_room() const {
    const Rect room = display_.inset(TEXT_INSET, 0);
    return is_wide() ? room
                     : Rect::between(HISTORY_BUTTON.right() + TEXT_INSET, room.top(), room.right(), room.bottom());
}

FontId CalculatorLayout::figures_font(std::string_view figures) const {
    const int room = display_.width() - 2 * TEXT_PADDING;
    if (display_.height() >= HUGE_FIGURES_H && Canvas::text_w(figures, Gfx::HUGE) <= room)
        return Gfx::HUGE;
    return Canvas::text_w(figures, Gfx::TITLE) <= room ? Gfx::TITLE : Gfx::BOLD;
}

std::string CalculatorLayout::shown_line(std::string_view line, FontId font) const {
    const int room = display_.right() - TEXT_PADDING - display_text_room().left();
    if (Canvas::text_w(line, font) <= room)
        return std::string(line);
    const int left = room - Canvas::text_w(UI::ELLIPSIS, font);
    return std::string(UI::ELLIPSIS).append(UI::fitting_end(line, left, font));
}

Rect CalculatorLayout::figures_box(std::string_view figures) const {
    const FontId font = figures_font(figures);
    const int right = display_.right() - TEXT_PADDING, height = Canvas::font_h(font);
    // Measuring the line as shown_line cuts it, in the same font, makes the box match what is
    // painted. The right edge is fixed and the text grows leftwards.
    return Rect::between(right - Canvas::text_w(shown_line(figures, font), font),
                         display_.bottom() - FIGURES_DROP - height, right, display_.bottom() - FIGURES_DROP);
}

std::optional<Rect> CalculatorLayout::note_box(std::string_view note) const {
    if (display_.height() < TWO_LINES_H)
        return std::nullopt;
    const int right = display_.right() - TEXT_PADDING, top = display_.top() + TEXT_PADDING;
    return Rect::between(right - Canvas::text_w(shown_line(note)), top, right, top + Canvas::font_h());
}

bool CalculatorLayout::is_wide() const {
    return client_.width >= WIDE_W;
}

int CalculatorLayout::pad_width() const {
    return is_wide() ? client_.width - HISTORY_W - GAP : client_.width;
}

Rect CalculatorLayout::key_rect(const CalculatorKeypad::Button& button) const {
    const CalculatorKeypad::Place place =
        arrangement_ == Arrangement::TALL
            ? CalculatorKeypad::Place{button.row, button.column, button.rows, button.columns}
            : CalculatorKeypad::low_place(button.key);
    // The grid takes the column first, while Place holds the row first.
    const Point corner = cells_.rect(place.column, place.row).origin();
    return CellGrid{corner, cells_.cell, cells_.gap, place.columns, place.rows}.bounds();
}

CalculatorLayout::Target CalculatorLayout::target_at(Point point) const {
    if (!is_wide() && HISTORY_BUTTON.contains(point))
        return {.history_button = true};
    if (keys_shown())
        for (const auto& button : CalculatorKeypad::BUTTONS)
            if (key_rect(button).contains(point))
                return {.key = button.key};
    return {};
}

Rect CalculatorLayout::history_rect() const {
    const Point corner = is_wide() ? Point{pad_width(), margin_} : cells_.origin;
    return Rect::between(corner.x, corner.y, client_.width - margin_, client_.height - margin_);
}

bool CalculatorLayout::history_drawn() const {
    const Rect panel = history_rect();
    return history_shown() && panel.height() >= HEADER_H && panel.width() >= MIN_HISTORY_W;
}

Rect CalculatorLayout::history_list() const {
    return history_rect().inset(HISTORY_PADDING, HEADER_H, HISTORY_PADDING, HISTORY_PADDING);
}

std::optional<int> CalculatorLayout::history_row_at(Point point, const CalculatorHistory& history) const {
    // The area ends with the last row in use, so the empty space below it answers none.
    const int rows = std::min(rows_shown(), history.size() - history.first());
    const Rect area = history_rect().moved(0, HEADER_H).with_height(rows * ROW_H);
    if (!history_shown() || !area.contains(point))
        return std::nullopt;
    // With first() at 3, a point 100 below the area's top is in row 3 + 100 / 46 = 5.
    return history.first() + (point.y - area.top()) / ROW_H;
}
