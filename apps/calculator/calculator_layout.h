#pragma once

#include <optional>
#include <string>

#include "apps/calculator/calculator_history.h"
#include "apps/calculator/calculator_keypad.h"
#include "lib/gfx/canvas.h"
#include "lib/ui/cell_grid.h"

// Where the display, the keys and the history lie in a window of some size. A wide window has the history beside the
// keypad; in a narrow one a button opens it over the keys. A small window keeps its keys whole, lowering the display
// and laying the keys out in three rows where six would not show their labels; only a window too small for that leaves
// the keypad out, and its keyboard still types.
class CalculatorLayout {
public:
    static constexpr int HEADER_H = 34, ROW_H = 46, MIN_HISTORY_W = 60;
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
    bool keys_fit() const { return keys_fit_; }
    bool keys_shown() const { return keys_fit_ && (is_wide() || !history_open_); }

    // The largest font of a key's label that its height holds and in which every label fits its width.
    static FontId key_font(Size key);

    Rect display() const { return display_; }
    // Where the display's texts may lie: clear of its edges and of the history's button.
    Rect display_text_room() const;
    // A line of the display too long for its room keeps its end, where the typing happens, after an ellipsis.
    std::string shown_line(std::string_view line, FontId font = Gfx::UI) const;
    // The display's line of figures, the current one or the result, in its font and as shown.
    Rect figures_box(std::string_view figures) const;
    FontId figures_font(std::string_view figures) const;
    // The line above it, with the expression of the result or the preview, when the display is high enough for it.
    std::optional<Rect> note_box(std::string_view note) const;
    Rect key_rect(const CalculatorKeypad::Button& button) const;
    Target target_at(Point point) const;

    Rect history_rect() const;
    // Whether the panel is shown and has room for its header: a smaller one is left out.
    bool history_drawn() const;
    // The part of it that holds the rows.
    Rect history_list() const;
    int rows_shown() const { return history_list().height() / ROW_H; }
    std::optional<int> history_row_at(Point point, const CalculatorHistory& history) const;

private:
    enum class Arrangement { TALL, LOW };

    // Lays the display and the keys out so; answers whether the keys show their labels.
    bool arrange(Arrangement arrangement, int margin, int gap, int display_bottom);
    int pad_width() const;

    Size client_;
    bool history_open_;
    Arrangement arrangement_ = Arrangement::TALL;
    int margin_ = 0;
    Rect display_;
    CellGrid cells_;
    bool keys_fit_;
};
