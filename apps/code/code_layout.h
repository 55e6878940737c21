#pragma once

#include "lib/gfx/geometry.h"
#include "lib/ui/editing/text_position.h"

// Where everything lies below the code window's toolbar, for drawing, hit testing and scrolling alike.
struct CodeLayout {
    static constexpr int LINE_H = 18, MARGIN = 16, TEXT_PAD = 8;
    static constexpr int OUTPUT_H = 168, SMALL_OUTPUT_H = 84, OUTPUT_HEADER_H = 30;
    // The text scrolls this far beyond its last line.
    static constexpr int SPARE_LINES = 3;
    // A window lower than this has no room for the editor and the output pane at once: the pane folds to its header
    // below the editor, and opens over the editor to show what a run prints.
    static constexpr int LOW_WINDOW = 190;
    enum class Output { FOLDED, OPEN };

    Size size;
    int editor_top;
    int line_count;
    int char_w;
    TextPosition scroll;                  // the first line and column shown
    Output output_shown = Output::FOLDED; // in a low window

    // The gutter belongs to the editor.
    Rect editor() const;
    Rect gutter() const;
    Rect text_band() const;
    int visible_lines() const;
    int visible_columns() const;
    int max_scroll() const;

    bool shows_line(int index) const { return index >= scroll.line && index < scroll.line + visible_lines(); }
    // Across the whole window.
    Rect line_band(int index) const;
    int column_x(int column) const;
    // The nearest gap between characters; the column can lie beyond the end of its line.
    TextPosition position_at(Point point) const;
    // The nearest scroll position that has this place in view.
    TextPosition scroll_showing(TextPosition position) const;

    bool output_folds() const { return size.height < LOW_WINDOW; }
    // Between the pane's header and its first line, and below its last. A pane open over the editor of a low window
    // spares them, so that even the lowest window shows a program's output together with the run's result.
    int output_top_pad() const;
    int output_bottom_pad() const;
    // The whole pane, or its header alone while it is folded; none where the header would leave the editor no line.
    Rect output() const;
    int output_rows() const;
    int output_columns() const;
};
