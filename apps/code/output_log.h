#pragma once

#include "lib/gfx/color.h"
#include "lib/ui/editing/wrapped_rows.h"

// The lines of the code window's output pane: what a program prints, and the window's own reports.
class OutputLog {
public:
    static constexpr int LIMIT = 500;

    const WrappedRows& lines() const { return lines_; }
    void set_columns(int columns) { columns_ = columns; }
    void clear();

    // Both bring the view back to the newest lines.
    void add(std::string_view line, Color color);
    void write(std::string_view text);

    // Towards the newest lines, or back for a negative count, in a pane of so many rows.
    void scroll(int count, int rows);
    int first_shown(int rows) const;

private:
    WrappedRows lines_;
    int columns_ = 80;
    int scroll_ = 0; // lines back from the newest
};
