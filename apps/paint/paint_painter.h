#pragma once

#include "apps/paint/paint_state.h"

// Draws a paint window, in two layers so that a stroke does not draw the controls again.
class PaintPainter {
public:
    PaintPainter(Canvas& canvas, const PaintState& state)
        : canvas_(canvas), state_(state), pen_(state.editor.pen()), layout_(canvas.size()) {}

    void draw_chrome();
    // With the pop-ups, which lie over both.
    void draw_picture();

private:
    bool is_hot(PaintControl control) const { return state_.hover == control; }
    void draw_tool_button(int index);
    void draw_sizes();
    void draw_file_bar();
    void draw_palette();
    void draw_status();
    void draw_view_bars();

    Canvas& canvas_;
    const PaintState& state_;
    const PaintPen& pen_;
    const PaintLayout layout_;
};
