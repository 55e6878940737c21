/*
 * Shows a page that seldom changes and a memory panel that often does. draw repaints the page only
 * when the accent colour, the scroll or the window differs from what the canvas holds, then paints
 * the panel and the keys over it. Input moves the scroll and asks for a draw, while tick asks for
 * one when the memory line has changed. Boxes, clicks and drawing take their places from
 * AboutPainter.
 */
#include "apps/about/about.h"

#include <fmt/core.h>

#include "apps/about/about_painter.h"
#include "apps/tour/tour.h"
#include "lib/platform/port.h"
#include "lib/ruby/tessarine.h"
#include "lib/ui/ui.h"

namespace {

constexpr Ticks REFRESH_TICKS = TICKS_PER_SECOND, TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
constexpr int SCROLL_STEP = 40;

} // namespace

std::string About::memory_line() {
    const HW::MemoryStats memory = HW::hw_stat();
    return fmt::format("{} MB of {} MB in use   •   {} garbage collections   •   up {} min", memory.used_bytes / MIB,
                       memory.total_bytes / MIB, Tessarine::collections(), Port::ticks() / TICKS_PER_MINUTE);
}

void About::draw(Canvas& canvas) {
    // A window made taller can leave the scroll past its new limit, so it is cut back before it is
    // compared and used.
    scroll_ = std::min(scroll_, most_scroll());
    const ShownPage now{Theme::accent(), scroll_};
    // The exchange stores the new state and gives back the old one. An empty optional equals no
    // state, so a reset forces a full paint.
    if (std::exchange(shown_page_, now) != now) {
        if (height() >= AboutPainter::PAGE_H) {
            AboutPainter::draw_page(canvas);
        } else {
            // The page is painted whole on a canvas of its own and copied up by the scroll: at
            // scroll 100 a window 400 high shows rows 100 to 499.
            Canvas page(width(), AboutPainter::PAGE_H);
            AboutPainter::draw_page(page);
            canvas.draw(page, {0, -scroll_});
            UI::scrollbar(canvas, canvas.bounds(), scroll_, height(), AboutPainter::PAGE_H);
        }
    }
    // Kept so that tick can tell whether the line on the canvas is out of date.
    shown_line_ = memory_line();
    {
        // Clear of the scroll bar; the list of keys lies over it.
        const auto clip = canvas.clipped(canvas.bounds().inset(0, 0, 10, 0));
        AboutPainter::draw_memory(canvas, shown_line_, HW::hw_stat(), scroll_);
    }
    keys_.draw(canvas, layout_boxes());
}

// A list of keys that hides leaves the page under it to paint again.
void About::keys_changed() {
    shown_page_.reset();
    invalidate();
}

// The keys get each event first and may use it up. A page step keeps 40 pixels in view: a window
// 400 high moves by 360.
void About::key(const KeyEvent& event) {
    if (keys_.key(event, layout_boxes(), [this] { keys_changed(); }))
        return;
    if (event.key == Key::T)
        Tour::start();
    else if (event.key == Key::UP || event.key == Key::DOWN)
        scroll_by(event.key == Key::UP ? -SCROLL_STEP : SCROLL_STEP);
    else if (event.key == Key::PAGE_UP || event.key == Key::PAGE_DOWN)
        scroll_by((event.key == Key::PAGE_UP ? -1 : 1) * (height() - SCROLL_STEP));
}

void About::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { keys_changed(); }))
        return;
    // The button lies in page coordinates, so it is moved up by the scroll before the click is
    // tested against it.
    const auto button = AboutPainter::tour_button(width());
    if (event.is_move() && keys_.hover(event.position(), layout_boxes()))
        keys_changed();
    else if (event.is_wheel())
        scroll_by(event.wheel * SCROLL_STEP);
    else if (event.is_press() && button && button->moved(0, -scroll_).contains(event.position()))
        Tour::start();
}

int About::most_scroll() const {
    // A window 400 high scrolls by up to 580 - 400 = 180; one of 580 or more does not scroll.
    return std::max(AboutPainter::PAGE_H - height(), 0);
}

void About::scroll_by(int pixels) {
    const int scroll = std::clamp(scroll_ + pixels, 0, most_scroll());
    if (scroll != scroll_)
        invalidate();
    scroll_ = scroll;
}

void About::tick() {
    if (Port::ticks() < refresh_at_)
        return;
    refresh_at_ = Port::ticks() + REFRESH_TICKS;
    if (memory_line() != shown_line_)
        invalidate();
}

std::vector<App::LayoutBox> About::layout_boxes() const {
    // Uses the line last drawn, not a fresh one, so the boxes match the canvas.
    std::vector<LayoutBox> boxes = AboutPainter::boxes(client_size(), scroll_, shown_line_);
    if (const auto keys = AboutPainter::keys_button(client_size(), scroll_))
        keys_.tell(boxes, functions(), *keys, client_rect());
    return boxes;
}

std::vector<App::Function> About::functions() const {
    return {{"take the tour", {"tour"}, "t"}};
}
