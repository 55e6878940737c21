#include "apps/about/about.h"

#include <fmt/core.h>

#include "apps/about/about_painter.h"
#include "apps/tour/tour.h"
#include "lib/platform/port.h"
#include "lib/ruby/tessarine.h"

namespace {

constexpr Ticks REFRESH_TICKS = TICKS_PER_SECOND, TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;

} // namespace

std::string About::memory_line() {
    const HW::MemoryStats memory = HW::hw_stat();
    return fmt::format("{} MB of {} MB in use   •   {} garbage collections   •   up {} min", memory.used_bytes / MIB,
                       memory.total_bytes / MIB, Tessarine::collections(), Port::ticks() / TICKS_PER_MINUTE);
}

void About::draw(Canvas& canvas) {
    if (std::exchange(page_accent_, Theme::accent()) != Theme::accent())
        AboutPainter::draw_page(canvas);
    shown_line_ = memory_line();
    AboutPainter::draw_memory(canvas, shown_line_, HW::hw_stat());
}

void About::key(const KeyEvent& event) {
    if (event.key == Key::T)
        Tour::start();
}

void About::mouse(const MouseEvent& event) {
    const auto button = AboutPainter::tour_button(width());
    if (event.is_press() && button && button->contains(event.position()))
        Tour::start();
}

void About::tick() {
    if (Port::ticks() < refresh_at_)
        return;
    refresh_at_ = Port::ticks() + REFRESH_TICKS;
    if (memory_line() != shown_line_)
        invalidate();
}

std::vector<App::LayoutBox> About::layout_boxes() const {
    return AboutPainter::boxes(client_size());
}
