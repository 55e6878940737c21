#pragma once

#include <optional>

#include "apps/games/chess/chess_layout.h"
#include "apps/games/shell/focus_order.h"

// Where the keyboard and the pointer are in the chess window.
struct ChessControls {
    struct Hover {
        std::optional<int> square;
        std::optional<int> button;
        std::optional<int> promotion;

        bool operator==(const Hover&) const = default;
    };

    // The buttons have their own numbers in the focus order, and the board follows them.
    static constexpr int FOCUS_BOARD = ChessLayout::BUTTON_COUNT;

    ChessControls() { focus.set(FOCUS_BOARD); }

    FocusOrder focus{FOCUS_BOARD + 1};
    Hover hot;
};
