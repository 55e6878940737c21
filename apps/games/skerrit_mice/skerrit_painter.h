#pragma once

#include "apps/games/skerrit_mice/skerrit_mice.h"

// Paints the mice game's window: each cell with all that is on it, the header and the status line.
class SkerritPainter final : public RepaintNotes::Painter {
public:
    SkerritPainter(Canvas& canvas, const SkerritMice& window)
        : canvas_(canvas),
          window_(window),
          game_(window.game()),
          feedback_(window.feedback()),
          layout_(window.layout()) {}

    void draw_frame() const override;
    void draw_cell(int pos, Rect square) const override;
    void draw_header() const override;
    void draw_footer() const override;

private:
    void draw_tile(int pos, Rect square) const;
    void draw_creatures(int pos) const;
    void draw_buttons() const;
    void draw_subtitle() const;

    Canvas& canvas_;
    const SkerritMice& window_;
    const SkerritGame& game_;
    const SkerritFeedback& feedback_;
    SkerritLayout layout_;
};
