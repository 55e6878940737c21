/*
 * Paints one window onto the back canvas from the lowest layer up: shadow, title bar, the app's
 * picture, outline, grip. The constructor picks one of two fixed looks, and draw() skips the
 * shadow, the title bar or the grip where the canvas's clip makes them needless. Nothing here
 * changes the window.
 */
#include "lib/desktop/window_painter.h"

#include <array>

#include "lib/gfx/drop_shadow.h"

struct WindowPainter::Look {
    Color title_bar, title, outline;
    std::array<Color, 3> lights;
    DropShadow shadow;

    static const Look FOCUSED, OTHER;
};

namespace {

constexpr Color LIGHT_OFF = 0xFF4A4C5A, GRIP_LINE = 0x50FFFFFF;
constexpr int SHADOW_DROP = 6, LIGHT_RADIUS = 6;

} // namespace

const WindowPainter::Look WindowPainter::Look::FOCUSED{
    Theme::TITLE_ON, Theme::TEXT, 0x40FFFFFF, {0xFFFF5F57, 0xFFFEBC2E, 0xFF28C840}, {SHADOW_DROP, 22, 120}};
const WindowPainter::Look WindowPainter::Look::OTHER{
    Theme::TITLE_OFF, Theme::DIM, 0x20FFFFFF, {LIGHT_OFF, LIGHT_OFF, LIGHT_OFF}, {SHADOW_DROP, 14, 70}};

// Focus is decided by address, so a null `focused` gives the unfocused look. Only references are
// kept: the canvas and the window must outlive the painter.
WindowPainter::WindowPainter(Canvas& back, const Window& window, const Window* focused)
    : back_(back), window_(window), look_(&window == focused ? Look::FOCUSED : Look::OTHER) {}

void WindowPainter::draw() const {
    const Rect clip = back_.clip_rect(), frame = window_.frame();
    // A clip that lies wholly within the opaque part shows none of the shadow.
    if (!window_.opaque().contains(clip))
        look_.shadow.draw(back_, frame, Window::RADIUS);
    if (clip.intersects(window_.title_bar()))
        draw_title_bar();
    back_.blit_round(window_.canvas(), window_.client().origin(), Window::RADIUS, RoundCorners::BOTTOM);
    // The outline comes after the bar and the picture, which would otherwise paint over it.
    back_.rrect_line(frame, Window::RADIUS, look_.outline);
    if (clip.intersects(window_.grip()))
        draw_grip();
}

void WindowPainter::draw_title_bar() const {
    const Rect bar = window_.title_bar();
    // Only the top corners are round: the lower ones are cut off with the extra rows.
    const auto bar_clip = back_.clipped(bar);
    back_.rrect(bar.with_height(Window::TITLE_H + Window::RADIUS), Window::RADIUS, look_.title_bar);
    for (int light = 0; light < count_of(look_.lights); ++light)
        back_.circle(window_.light_center(Window::Light(light)), LIGHT_RADIUS, look_.lights[light]);

    const Rect box = window_.title_box();
    const auto title_clip = back_.clipped(box);
    // A title wider than the box is centred all the same, and cut at both ends.
    back_.text_center(box, window_.shown_title(), look_.title, Gfx::BOLD);
}

void WindowPainter::draw_grip() const {
    const Rect mark = window_.grip_mark();
    const Point tip{mark.right() - 1, mark.bottom() - 1};
    // In a mark 12 wide, the two diagonals start 11 and 6 pixels left of the tip and end as far
    // above it.
    for (const int length : {mark.width() - 1, mark.width() / 2})
        back_.line(tip.moved(-length, 0), tip.moved(0, -length), GRIP_LINE);
}
