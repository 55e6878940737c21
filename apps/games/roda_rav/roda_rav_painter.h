#pragma once

#include "apps/games/roda_rav/roda_rav.h"

// Paints the run game's window: the cave with the runner and the gem, the scores and the status line.
class RodaRavPainter final : public RepaintNotes::Painter {
public:
    RodaRavPainter(Canvas& canvas, const RodaRav& window)
        : canvas_(canvas), window_(window), run_(window.run()), layout_(window.layout()) {}

    void draw_frame() const override;
    void draw_cell(int cell, Rect square) const override;
    void draw_header() const override;
    void draw_footer() const override;

private:
    void draw_segment(Rect square, Color color) const;
    void draw_head(Rect square) const;
    void draw_button(int index, std::string_view label) const;

    Canvas& canvas_;
    const RodaRav& window_;
    const CaveRun& run_;
    RodaRavLayout layout_;
};
