/*
 * Turns pointer positions into a window's place or size, and snaps a moved window at three screen
 * edges. A start call records the window and the pointer's offset from one of its corners; reports
 * then only mark movement as pending, and follow() applies the latest position. The preview that a
 * move sets on the way decides where release() puts the window. A release, a new start and a
 * window found gone by refresh() all pass through stop(), which also clears the preview.
 */
#include "lib/desktop/drag.h"

namespace {

constexpr int PREVIEW_INSET = 8, PREVIEW_RADIUS = 12;

} // namespace

std::shared_ptr<Window> Drag::dragged() const {
    return if_visible(window_);
}

void Drag::start_move(const std::shared_ptr<Window>& window, Point pointer) {
    start(window, Mode::MOVE, pointer, window->frame().origin());
}

void Drag::start_resize(const std::shared_ptr<Window>& window, Point pointer) {
    window->detach();
    start(window, Mode::RESIZE, pointer, {window->frame().right(), window->frame().bottom()});
}

void Drag::start(const std::shared_ptr<Window>& window, Mode mode, Point pointer, Point corner) {
    stop();
    window_ = window;
    mode_ = mode;
    pressed_at_ = pointer;
    grab_ = pointer - corner;
}

void Drag::stop() {
    window_.reset();
    pending_ = false;
    show_preview(std::nullopt);
}

void Drag::pointer_moved(Point pointer) {
    pending_ = true;
    if (mode_ == Mode::MOVE)
        show_preview(snap_place(pointer));
}

void Drag::follow(Point pointer) {
    const auto window = dragged();
    if (!window || !std::exchange(pending_, false))
        return;
    if (mode_ == Mode::MOVE)
        return move(*window, pointer);
    // Held at 495, 398 by a corner at 500, 400, grab_ is -5, -2. A pointer at 520, 410 then puts
    // the corner at 525, 412, and a client origin of 100, 130 leaves 425 by 282.
    const Point extent = pointer - grab_ - window->client().origin();
    window->resize({extent.x, extent.y});
}

void Drag::release(Point pointer) {
    // Applies a report still pending, since stop() would discard it.
    follow(pointer);
    if (const auto window = dragged(); window && preview_)
        snap(*window, *preview_);
    stop();
}

void Drag::refresh() {
    if (std::exchange(seen_revision_, stack_.revision()) == stack_.revision())
        return;
    if (!active())
        stop();
    // The preview lies under the top window, which may now be another.
    if (preview_)
        damage_.add(*preview_);
}

void Drag::move(Window& window, Point pointer) {
    if (window.docked()) {
        // Three pixels across and two down make 5, so the window stays docked; one more pulls it
        // out.
        const Point travel = pointer - pressed_at_;
        if (std::abs(travel.x) + std::abs(travel.y) < PULL_OUT_DISTANCE)
            return;
        // Refused its free size, it stays in its dock.
        if (pull_out_of_dock(window); window.docked())
            return;
    }
    const Point corner = pointer - grab_;
    // Only the height is limited, to keep the title bar above the work area's bottom and below the
    // screen's top.
    window.move_to({corner.x, std::max(std::min(corner.y, work_area_.bottom() - Window::TITLE_H), 0)});
}

// The window gets its free size back, and the pointer keeps hold of the same share of its title bar.
void Drag::pull_out_of_dock(Window& window) {
    // Taken before undock() changes the width: held 600 into 960, the share is 160, which is 300
    // of a free width of 480.
    const int share = floor_div(grab_.x * 256, window.w());
    window.undock();
    grab_.x = floor_div(window.w() * share, 256);
}

std::optional<Rect> Drag::snap_place(Point pointer) const {
    const int half = work_area_.width() / 2;
    // Tested first, so a top corner gives the whole work area, not a half.
    if (pointer.y <= 0)
        return work_area_;
    if (pointer.x <= 0)
        return work_area_.left_strip(half);
    if (pointer.x >= work_area_.right() - 1)
        return work_area_.right_strip(work_area_.width() - half);
    return std::nullopt;
}

void Drag::show_preview(std::optional<Rect> place) {
    if (place == preview_)
        return;
    damage_.add(preview_.value_or(Rect{}));
    damage_.add(place.value_or(Rect{}));
    preview_ = place;
}

void Drag::snap(Window& window, Rect place) const {
    if (place == work_area_) {
        // A toggle would restore a window that is already maximized.
        if (!window.maximized())
            window.toggle_maximize(work_area_);
        return;
    }
    // The place that it will come back to has to be on the screen.
    window.move_to({std::max(std::min(window.x(), work_area_.right() - window.w()), 0),
                    std::max(std::min(window.y(), work_area_.bottom() - window.h()), 0)});
    window.dock(place);
}

void Drag::draw_snap_preview(Canvas& back) const {
    if (!preview_)
        return;
    back.rrect(preview_->inset(PREVIEW_INSET), PREVIEW_RADIUS, 0x30FFFFFF);
    back.rrect_line(preview_->inset(PREVIEW_INSET), PREVIEW_RADIUS, 0x80FFFFFF);
}
