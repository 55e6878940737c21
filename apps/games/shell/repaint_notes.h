#pragma once

#include <vector>

#include "apps/games/shell/banded_board.h"
#include "lib/desktop/app.h"

// What has changed in a game's window since it was last drawn: everything, some cells, or the header and the footer.
// A new accent stales everything.
// Taking a note asks for a draw and allocates nothing.
class RepaintNotes {
public:
    // The parts of the picture, from the bottom up.
    class Painter {
    public:
        // What lies around the board, on the cleared canvas.
        virtual void draw_frame() const {}
        // It must cover the square. Nothing can be drawn outside it.
        virtual void draw_cell(int cell, Rect square) const = 0;
        virtual void draw_header() const = 0;
        virtual void draw_footer() const = 0;

    protected:
        ~Painter() = default;
    };

    RepaintNotes(App& app, int most_cells) : app_(app), stale_cells_(most_cells) {}

    void note_everything();
    void note_header_and_footer();
    void note_cell(std::optional<int> cell);

    // Paints what has been noted, and forgets it.
    void repaint(Canvas& canvas, const BandedBoard& layout, const Painter& painter);

private:
    App& app_;
    bool all_stale_ = true;
    bool bands_stale_ = false;
    std::vector<bool> stale_cells_;
    Color drawn_accent_ = 0; // the accent of the picture on the canvas
};
