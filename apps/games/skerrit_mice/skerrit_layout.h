#pragma once

#include "apps/games/shell/banded_board.h"

// Where the parts of the mice game's window lie. The board takes the largest cells that fit. A compact window has no
// buttons, and lists their keys under a button of keys instead.
struct SkerritLayout : BandedBoard {
    static constexpr int WAIT_BUTTON = 0, NEW_BUTTON = 1, BUTTON_COUNT = 2;

    explicit SkerritLayout(Size client);

    // The buttons differ in width, so they are not the board's grid of buttons.
    Rect button_rect(int index) const;
    std::optional<int> button_at(Point point) const;
    // The footer's status line, and its line of keys under it; a compact window has no key line.
    Rect status_text() const;
    Rect hint_text() const;
    Rect footer_room() const;

    // A compact window has no buttons, subtitle, badges or hint.
    bool compact;
    int margin;
};
