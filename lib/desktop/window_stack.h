#pragma once

#include <cstdint>

#include "lib/desktop/damage.h"
#include "lib/desktop/window.h"

// The open windows: their order, their states and the focus. It damages whatever a change of these touches.
class WindowStack {
public:
    WindowStack(Damage& damage, Rect work_area) : damage_(damage), work_area_(work_area) {}

    // Bottom to top.
    const WindowList& windows() const { return windows_; }
    const WindowList& in_opening_order() const { return opened_; }
    const std::shared_ptr<Window>& focused() const { return focus_; }
    std::shared_ptr<Window> window_at(Point point) const;
    // Grows whenever the order, a state, a label or the focus changes, so that what shows them can keep up.
    int64_t revision() const { return revision_; }

    // The window is placed right of the desktop's icons if it fits there.
    std::shared_ptr<Window> open(std::shared_ptr<App> app, int icons_right);
    void close(std::shared_ptr<Window> window);
    void focus(std::shared_ptr<Window> window);
    void minimize(std::shared_ptr<Window> window);
    void maximize(std::shared_ptr<Window> window);
    void toggle_desktop();
    // The windows that toggle_desktop() hides now, or else shows again.
    WindowList toggled_by_desktop() const;

    // The steps of a frame, in their order.
    void tick_apps();
    void refresh_labels();
    void redraw_apps();
    void close_failed();
    // The windows closed since the last call. They were kept because their apps may have been running.
    WindowList take_closed() { return std::exchange(closed_, {}); }
    void damage_moved();

private:
    WindowList visible_windows() const;
    template <typename Action>
    void for_each_window(Action action);

    Point place_for(Size client, int icons_right) const;
    static void show(Window& window);
    void hide(Window& window, Window::State state);
    void focus_topmost();
    void restore_desktop();
    void damage_chrome(const Window& window);

    Damage& damage_;
    Rect work_area_;
    WindowList windows_, opened_, closed_;
    // What showing the desktop has put away.
    WindowList put_away_;
    // The memory of the last walk, so that an idle frame allocates none.
    WindowList spare_;
    std::shared_ptr<Window> focus_;
    int64_t revision_ = 0;
};
