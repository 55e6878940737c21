#pragma once

#include "apps/games/skerrit_mice/skerrit_mice.h"
#include "lib/ui/ui.h"

// Paints the mice game's window: each cell with all that is on it, the header and the status line.
class SkerritPainter final : public RepaintNotes::Painter {
public:
    SkerritPainter(Canvas& canvas, const SkerritMice& window)
        : canvas_(canvas),
          window_(window),
          game_(window.game()),
          feedback_(window.feedback()),
          layout_(window.layout()) {}

    using Line = UI::PlacedText;
    static constexpr std::string_view BUTTON_LABELS[] = {"Wait", "New Game"};
    // The header's line under the buttons, left of the badges; none in a compact window.
    static std::vector<Line> header_lines(const SkerritMice& window, const SkerritLayout& layout);
    // The status line, and under it the keys unless the window is compact.
    static std::vector<Line> footer_lines(const SkerritMice& window, const SkerritLayout& layout);
    // Where the header's counters start, and how far they may reach.
    static Rect chip_row(const SkerritLayout& layout);

    void draw_frame() const override;
    void draw_cell(int pos, Rect square) const override;
    void draw_header() const override;
    void draw_footer() const override;

private:
    void draw_tile(int pos, Rect square) const;
    void draw_creatures(int pos) const;
    void draw_buttons() const;
    void draw_lines(const std::vector<Line>& lines) const;

    Canvas& canvas_;
    const SkerritMice& window_;
    const SkerritGame& game_;
    const SkerritFeedback& feedback_;
    SkerritLayout layout_;
};
