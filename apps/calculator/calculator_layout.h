#pragma once

#include <optional>

#include "apps/calculator/calculator_history.h"
#include "apps/calculator/calculator_keypad.h"
#include "lib/ui/cell_grid.h"

// Where the display, the keys and the history lie in a window of some size. A wide window has the history beside the
// keypad; in a narrow one a button opens it over the keys.
class CalculatorLayout {
public:
    static constexpr int HEADER_H = 34, ROW_H = 46;
    static constexpr Rect HISTORY_BUTTON = Rect::at(24, 24, 30, 24);

    // What the pointer can press: a key, the history's button or nothing.
    struct Target {
        std::optional<CalculatorKey> key;
        bool history_button = false;

        bool operator==(const Target&) const = default;
    };

    CalculatorLayout(Size client, bool history_open);

    bool is_wide() const;
    bool history_open() const { return history_open_; }
    bool history_shown() const { return is_wide() || history_open_; }
    bool keys_shown() const { return is_wide() || !history_open_; }

    Rect display() const { return display_; }
    Rect key_rect(const CalculatorKeypad::Button& button) const;
    Target target_at(Point point) const;

    Rect history_rect() const;
    // The part of it that holds the rows.
    Rect history_list() const;
    int rows_shown() const { return history_list().height() / ROW_H; }
    std::optional<int> history_row_at(Point point, const CalculatorHistory& history) const;

private:
    int pad_width() const;

    Size client_;
    bool history_open_;
    Rect display_;
    CellGrid cells_;
};
