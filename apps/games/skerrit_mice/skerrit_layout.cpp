/*
 * Works out every rectangle of the mice game's window from its client size alone, so painting and
 * hit testing agree whenever they start from the same size. The constructor settles the bands, the
 * cells and the compact window's keys button. The methods then derive buttons and text boxes from
 * these on each call and change nothing.
 */
#include "apps/games/skerrit_mice/skerrit_layout.h"

#include "apps/games/skerrit_mice/skerrit_board.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/window.h"
#include "lib/gfx/canvas.h"

namespace {

constexpr int WAIT_W = 62, NEW_W = 92, BUTTON_TOP = 10, BUTTON_H = 28, BUTTON_GAP = 8;
constexpr int SPARE_H = 4, KEYS_GAP = 6;

bool is_compact(Size client) {
    return client.width < 420 || client.height < 250;
}

} // namespace

// The base is built before the members, so is_compact is asked again for it; margin reads compact,
// which must stay declared ahead of it.
SkerritLayout::SkerritLayout(Size client)
    : BandedBoard(is_compact(client) ? BandedBoard(client, 24, 22) : BandedBoard(client, 62, 44)),
      compact(is_compact(client)),
      margin(compact ? 6 : 12) {
    const int across = (client.width - 2 * margin) / SkerritBoard::COLS;
    // The tighter direction decides, so that the grid fits both ways: 620 pixels less two margins
    // of 12 allow 596 / 19 = 31 a cell across, and a lower quotient from the height wins. The
    // floor of 1 keeps cells from vanishing in a tiny window.
    const int side = std::max(std::min(across, (middle.height() - SPARE_H) / SkerritBoard::ROWS), 1);
    cells =
        CellGrid{.cell = {side, side}, .columns = SkerritBoard::COLS, .rows = SkerritBoard::ROWS}.centered_in(middle);
    // A compact window lists the keys of its buttons from the footer's end, where the status line gives way to it.
    if (compact) {
        const int width = KeysButton::width();
        keys = Rect::at(footer_room().right() - width, footer.top() + 2, width, footer.height() - 4);
    }
}

Rect SkerritLayout::button_rect(int index) const {
    const Rect new_game = Rect::at(header.right() - margin - NEW_W, BUTTON_TOP, NEW_W, BUTTON_H);
    // With a header that ends at 620 and a margin of 12, New Game starts at 516 and Wait at 446,
    // which leaves 8 between them.
    return index == NEW_BUTTON ? new_game : new_game.moved(-BUTTON_GAP - WAIT_W, 0).with_width(WAIT_W);
}

std::optional<int> SkerritLayout::button_at(Point point) const {
    for (int index = 0; index < BUTTON_COUNT && !compact; ++index)
        if (button_rect(index).contains(point))
            return index;
    return std::nullopt;
}

// The footer's texts end clear of the window's resize grip in its corner.
Rect SkerritLayout::footer_room() const {
    return footer.inset(margin, 0, std::max(margin, Window::GRIP), 0);
}

Rect SkerritLayout::status_text() const {
    const Rect room = footer_room();
    const int indent = compact ? 8 : 12;
    const int keys_w = keys.empty() ? 0 : keys.width() + KEYS_GAP;
    return Rect::at(room.left() + indent, room.top() + (compact ? 4 : 6), room.width() - indent - keys_w,
                    Canvas::font_h(compact ? Gfx::SMALL : Gfx::UI));
}

Rect SkerritLayout::hint_text() const {
    const Rect room = footer_room();
    return compact ? Rect() : Rect::at(room.left(), room.top() + 26, room.width(), Canvas::font_h(Gfx::SMALL));
}
