#include "apps/games/roda_rav/roda_rav_painter.h"

#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color GROUND = 0xFF1A1B24, GROUND_ALT = 0xFF1D1F29, GEM_COLOR = 0xFF38D6C4, GEM_LIGHT = 0xFF9FF3E8;
constexpr Color EYE_COLOR = 0xFF14151C, CRASH_COLOR = 0xFF6B7280, STREAK = 0x40FFFFFF;

// A length drawn in a cell of the full side, shrunk with a cave that the window made smaller.
int in_cell(int length, Rect square) {
    return length * square.width() / RodaRavLayout::CELL;
}

} // namespace

void RodaRavPainter::draw_frame() const {
    canvas_.rrect(layout_.cells.bounds().inset(-RodaRavLayout::FRAME), 6, Theme::BORDER);
}

void RodaRavPainter::draw_cell(int cell, Rect square) const {
    const Point place = CaveRun::place_of(cell);
    canvas_.fill(square, (place.x + place.y) % 2 == 0 ? GROUND : GROUND_ALT);
    if (cell == run_.head())
        draw_head(square);
    else if (run_.occupies(cell))
        draw_segment(square, Theme::accent());
    else if (cell == run_.gem())
        GameArt::draw_gem(canvas_, square.center(), in_cell(8, square), GEM_COLOR, GEM_LIGHT);
}

void RodaRavPainter::draw_segment(Rect square, Color color) const {
    canvas_.rrect(square.inset(in_cell(2, square)), in_cell(7, square), color);
    canvas_.fill(square.inset(in_cell(7, square), in_cell(4, square)).top_strip(in_cell(2, square)), STREAK);
}

void RodaRavPainter::draw_head(Rect square) const {
    draw_segment(square, run_.phase() == CaveRun::Phase::CRASHED ? CRASH_COLOR : Theme::accent_light());
    const auto [across, down] = run_.direction();
    const int step = in_cell(3, square), spread = in_cell(4, square), eye = in_cell(2, square);
    const Point forward = square.center().moved(step * across, step * down), apart{spread * down, spread * across};
    canvas_.circle(forward - apart, eye, EYE_COLOR);
    canvas_.circle(forward + apart, eye, EYE_COLOR);
}

void RodaRavPainter::draw_header() const {
    GameArt::draw_header_band(canvas_, layout_.header);
    GameArt::draw_gem(canvas_, {layout_.lead.left() + 10, layout_.header.center().y}, 9, GEM_COLOR, GEM_LIGHT);
    canvas_.text(layout_.lead.left() + RodaRavLayout::SCORE_X, RodaRavLayout::SCORE_TOP, layout_.score, Theme::TEXT,
                 Gfx::TITLE);
    if (layout_.buttons.count() > RodaRavLayout::NEW_BUTTON)
        draw_button(RodaRavLayout::NEW_BUTTON, RodaRavLayout::NEW_LABEL);
    if (layout_.buttons.count() > RodaRavLayout::PAUSE_BUTTON)
        draw_button(RodaRavLayout::PAUSE_BUTTON, window_.pause_label());
    UI::text_right(canvas_, {layout_.trail.right(), RodaRavLayout::BEST_TOP}, layout_.best, Theme::DIM, Gfx::BOLD);
}

void RodaRavPainter::draw_button(int index, std::string_view label) const {
    canvas_.button(layout_.buttons.rect(index), label, {.hot = index == window_.hot_button()});
}

void RodaRavPainter::draw_footer() const {
    GameArt::draw_status_band(canvas_, layout_.footer, RodaRavLayout::MARGIN, window_.status(),
                              run_.is_over() ? Theme::YELLOW : Theme::DIM);
}
