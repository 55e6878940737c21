/*
 * Turns notes of change into a partial repaint. The note methods set flags and ask the app for a
 * draw; repaint() then lays down the frame, the stale cells and the bands in that order, and
 * clears the flags last, since those steps still read them.
 */
#include "apps/games/shell/repaint_notes.h"

#include <utility>

void RepaintNotes::note_everything() {
    all_stale_ = true;
    app_.invalidate();
}

void RepaintNotes::note_header_and_footer() {
    bands_stale_ = true;
    app_.invalidate();
}

void RepaintNotes::note_cell(std::optional<int> cell) {
    if (cell) {
        stale_cells_[*cell] = true;
        app_.invalidate();
    }
}

void RepaintNotes::repaint(Canvas& canvas, const BandedBoard& layout, const Painter& painter) {
    // The settings can change the accent at any time; the window is then drawn again, whole.
    if (std::exchange(drawn_accent_, Theme::accent()) != Theme::accent())
        all_stale_ = true;
    if (all_stale_) {
        canvas.clear(Theme::WINDOW);
        painter.draw_frame();
    }
    for (int cell = 0; cell < layout.cells.count(); ++cell) {
        if (all_stale_ || stale_cells_[cell]) {
            const Rect square = layout.cells.rect(cell);
            // The bands are not redrawn after a lone cell, so a cell that reaches under them is
            // cut to the middle.
            const auto clip = canvas.clipped(square.intersection(layout.middle));
            painter.draw_cell(cell, square);
        }
    }
    if (all_stale_ || bands_stale_) {
        painter.draw_header();
        painter.draw_footer();
    }
    all_stale_ = bands_stale_ = false;
    std::fill(stale_cells_.begin(), stale_cells_.end(), false);
}
