#include "apps/clock/clock_view.h"

#include "lib/gfx/theme.h"
#include "lib/platform/clock.h"

namespace {

constexpr int BUTTON_GAP = 12, FIGURES_H = 70, CAPTION_H = 20;

} // namespace

CellGrid ClockView::ButtonRow::grid(Size client) const {
    const int count = count_of(buttons);
    const int width = std::min(widest, (client.width - 2 * MARGIN + BUTTON_GAP) / count - BUTTON_GAP);
    return CellGrid{{}, {width, BUTTON_H}, BUTTON_GAP, count}.centered_across(Rect::of(client).moved(0, top));
}

// A window too low for them where they belong has them higher, though never over the row of segments.
void ClockView::draw_figures(Canvas& canvas, int top, std::string_view text) {
    top = std::min(top, std::max(canvas.h() - FIGURES_H, CONTENT_TOP));
    const int height = std::min(FIGURES_H, canvas.h() - top);
    const bool fits = Canvas::text_w(text, Gfx::HUGE) <= canvas.w() - 2 * MARGIN;
    const FontId font = fits && Canvas::font_h(Gfx::HUGE) <= height ? Gfx::HUGE : Gfx::TITLE;
    if (Canvas::font_h(font) <= height)
        canvas.text_center(0, top, canvas.w(), height, text, Theme::TEXT, font);
}

void ClockView::draw_caption(Canvas& canvas, int top, std::string_view text) {
    if (top + CAPTION_H <= canvas.h())
        canvas.text_center(0, top, canvas.w(), CAPTION_H, text, Theme::DIM);
}

std::string ClockView::zone_label() {
    return Clock::offset() == 0 ? "UTC" : Clock::zone_name();
}
