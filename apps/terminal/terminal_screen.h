#pragma once

#include <string_view>
#include <utility>

#include "lib/gfx/geometry.h"
#include "lib/gfx/theme.h"
#include "lib/ui/editing/wrapped_rows.h"

// The terminal's output and the part of it that is in view. The prompt stands in the row after the last one.
class TerminalScreen {
public:
    static constexpr int LINE_LIMIT = 1000;

    // The size of the view in characters. Old rows keep the width they have.
    void resize(Size grid);
    int columns() const { return grid_.width; }
    int rows() const { return grid_.height; }

    // Whole lines, starting in a row of their own. The empty text prints nothing.
    void puts_line(std::string_view text, Color color = Theme::TEXT);
    // What code printed, which may end in the middle of a line.
    void write(std::string_view text);
    void clear();

    const WrappedRows& lines() const { return lines_; }
    int first_row() const;
    bool prompt_shown() const { return first_row() + rows() > lines_.size(); }
    // A positive count goes back to older rows.
    void scroll_by(int count);
    void show_newest();

    // Whether the view has to be drawn again. Whoever takes that on clears it.
    bool is_stale() const { return stale_; }
    bool take_stale() { return std::exchange(stale_, false); }

private:
    int max_scroll() const;

    WrappedRows lines_;
    Size grid_{1, 1};
    int scroll_ = 0;
    bool stale_ = true;
};
