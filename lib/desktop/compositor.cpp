/*
 * Turns the frame's damage into pixels. Each damaged rectangle is split at the work area's bottom,
 * painted into the back buffer and presented, and the pointer is moved after them all. Above that
 * border, compose() looks for windows that hide what lies below, so that paint() can start at them
 * and leave out the wallpaper and icons.
 */
#include "lib/desktop/compositor.h"

#include "lib/desktop/notices.h"
#include "lib/desktop/window_painter.h"

// The parameter has been moved from by the time the later members are made, so they read
// wallpaper_, which is declared before them.
Compositor::Compositor(Scene scene, Damage& damage, std::shared_ptr<const Canvas> wallpaper, Address framebuffer)
    : scene_(std::move(scene)),
      damage_(damage),
      wallpaper_(std::move(wallpaper)),
      framebuffer_(framebuffer),
      back_(wallpaper_->size()),
      frost_(*wallpaper_),
      pointer_(framebuffer) {
    damage_.add_all();
}

void Compositor::set_wallpaper(std::shared_ptr<const Canvas> picture) {
    // Checked before anything changes, so a refused picture leaves the old wallpaper in place.
    if (!picture || picture->size() != back_.size())
        throw ArgumentError("a wallpaper must be {} x {} pixels", back_.w(), back_.h());
    frost_.cover(*picture);
    wallpaper_ = std::move(picture);
    damage_.add_all();
}

void Compositor::composite(Point pointer) {
    for (const Rect rect : damage_.take())
        repaint(rect);
    pointer_.move(back_, pointer);
}

void Compositor::show_banner(std::string_view text) {
    const Rect banner = Notices::draw_banner(back_, text);
    pointer_.present(back_, banner);
    // The banner is in no layer, so its area is damaged for the next composite to paint over it.
    damage_.add(banner);
}

void Compositor::repaint(Rect rect) {
    if (const Rect above = rect.intersection(scene_.work_area); !above.empty())
        compose(above);
    // Down here the overlays cover everything, so no window or wallpaper is painted.
    const Rect in_bar = rect.intersection(back_.bounds().inset(0, scene_.work_area.bottom(), 0, 0));
    if (!in_bar.empty()) {
        const auto clip = back_.clipped(in_bar);
        draw_overlays();
    }
    pointer_.present(back_, rect);
}

void Compositor::compose(Rect rect) {
    const std::optional<int> hiding = hiding_window(rect);
    if (!hiding)
        return paint(rect, std::nullopt);
    const Rect hidden = rect.intersection(scene_.stack.windows()[*hiding]->opaque());
    paint(hidden, hiding);
    // What the window leaves over is searched again, since another window may hide a piece of it.
    for (const Rect piece : rect.around(hidden))
        compose(piece);
}

// The topmost window that hides all of the rectangle, or a good part of it.
std::optional<int> Compositor::hiding_window(Rect rect) const {
    const WindowList& windows = scene_.stack.windows();
    // A rectangle of 100 x 100 must be hidden whole, as its 10,000 pixels are below the threshold;
    // one of 300 x 200 needs 20,000 of its 60,000 hidden.
    const int64_t enough = std::min(rect.area(), WORTH_SPLITTING);
    for (int index = count_of(windows) - 1; index >= 0; --index)
        if (windows[index]->visible() && rect.intersection(windows[index]->opaque()).area() >= enough)
            return index;
    return std::nullopt;
}

// From a window that hides all of the rectangle, or else from the wallpaper.
void Compositor::paint(Rect rect, std::optional<int> first_window) {
    const auto clip = back_.clipped(rect);
    if (!first_window) {
        back_.copy_area(*wallpaper_, rect);
        scene_.icons.draw(back_);
    }
    const WindowList& windows = scene_.stack.windows();
    for (int index = first_window.value_or(0); index < count_of(windows); ++index) {
        // The preview lies just under the topmost window. Where painting starts at that window, it
        // would be hidden, so it is left out.
        if (index == count_of(windows) - 1 && index != first_window)
            scene_.drag.draw_snap_preview(back_);
        const Window& window = *windows[index];
        if (window.visible() && window.bounds().intersects(rect))
            WindowPainter(back_, window, scene_.stack.focused().get()).draw();
    }
    draw_overlays();
}

void Compositor::draw_overlays() {
    for (const Overlay* overlay : scene_.overlays)
        overlay->draw(back_, frost_);
}
