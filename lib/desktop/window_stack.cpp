#include "lib/desktop/window_stack.h"

#include "lib/platform/port.h"
#include "lib/sched/scheduler.h"

namespace {

// New windows cascade from a little above and left of the middle.
constexpr Point CASCADE_START{-60, -40}, CASCADE_STEP{28, 24};
constexpr int KEPT_ABOVE_TASKBAR = 60;
// On a screen no wider than this, windows open maximized.
constexpr int COMPACT_VIEWPORT_W = 768;

// An app's first size is its own choice, as long as there is room for the round corners and a canvas can be had.
Size drawable(Size client) {
    constexpr int LEAST = 2 * Window::RADIUS, MOST = 4096;
    return {std::clamp(client.width, LEAST, MOST), std::clamp(client.height, LEAST, MOST)};
}

// The last tick, when the window has just been closed or minimized, which reaches an app at rest too.
void last_tick(Window& window) {
    window.call([](App& app) { app.tick(); });
}

} // namespace

// Apps open and close windows in their handlers, so this walks a copy, and skips what has closed meanwhile.
template <typename Action>
void WindowStack::for_each_window(Action action) {
    WindowList walk = std::move(spare_);
    walk.assign(windows_.begin(), windows_.end());
    for (const auto& window : walk)
        if (window->is_open())
            action(window);
    walk.clear();
    spare_ = std::move(walk);
}

std::shared_ptr<Window> WindowStack::window_at(Point point) const {
    const auto found = std::find_if(windows_.rbegin(), windows_.rend(), [&](const auto& window) {
        return window->visible() && window->frame().contains(point);
    });
    return found == windows_.rend() ? nullptr : *found;
}

// Each operation that apps and programs call keeps the processor to its end, through the handlers of the apps that it
// runs: the desktop must never draw or tick a window that is half-way through one. Ctrl+C still stops a handler that
// takes too long.
std::shared_ptr<Window> WindowStack::open(std::shared_ptr<App> app, int icons_right) {
    const Scheduler::Held held;
    const Size client = drawable(app->initial_size());
    const auto window = Window::make(std::move(app), place_for(client, icons_right), client);
    windows_.push_back(window);
    opened_.push_back(window);
    focus(window);
    window->call([](App& opened) { opened.opened(); });
    if (work_area_.width() <= COMPACT_VIEWPORT_W && !window->maximized())
        window->toggle_maximize(work_area_);
    return window;
}

Point WindowStack::place_for(Size client, int icons_right) const {
    const bool fits_beside_icons = client.width <= work_area_.width() - icons_right;
    const Rect room = fits_beside_icons ? work_area_.inset(icons_right, 0, 0, 0) : work_area_;
    const int steps = count_of(windows_);
    const Point middle = room.centered({client.width, client.height + Window::TITLE_H}).origin();
    const Point wanted = (middle + CASCADE_START).moved(CASCADE_STEP.x * steps, CASCADE_STEP.y * steps);
    // A window that fits above the taskbar opens whole, however many came before it; a taller one at the top.
    const int frame_h = client.height + Window::TITLE_H;
    return {std::max(std::min(wanted.x, room.right() - client.width), room.left()),
            std::max(std::min(wanted.y, room.bottom() - std::max(frame_h, KEPT_ABOVE_TASKBAR)), 0)};
}

void WindowStack::close(std::shared_ptr<Window> window) {
    const Scheduler::Held held;
    if (!window || std::exchange(window->closing_, true))
        return;
    // Even an app that has failed gets its chance to save and to stop its tasks.
    const auto failure = attempt([&] { window->app()->closed(); });
    if (!window->failure_)
        window->failure_ = failure;

    for (WindowList* list : {&windows_, &opened_, &put_away_})
        std::erase(*list, window);
    if (Console::sink() == window->app())
        Console::set_sink({});
    hide(*window, Window::State::CLOSED);
    last_tick(*window);
    closed_.push_back(std::move(window));
}

void WindowStack::focus(std::shared_ptr<Window> window) {
    const Scheduler::Held held;
    if (window && !window->is_open())
        return;
    ++revision_;
    if (focus_ && focus_ != window && focus_->visible())
        damage_chrome(*focus_);
    if (focus_ != window)
        for (Window* changed : {focus_.get(), window.get()})
            if (changed)
                changed->resting_ = false;
    focus_ = window;
    if (!window)
        return;
    if (window == windows_.back() && window->visible())
        return damage_chrome(*window);
    std::erase(windows_, window);
    windows_.push_back(window);
    show(*window);
    damage_.add(window->bounds());
}

void WindowStack::minimize(std::shared_ptr<Window> window) {
    const Scheduler::Held held;
    if (!window || !window->visible())
        return;
    hide(*window, Window::State::MINIMIZED);
}

void WindowStack::maximize(std::shared_ptr<Window> window) {
    const Scheduler::Held held;
    if (window && window->is_open())
        window->toggle_maximize(work_area_);
}

void WindowStack::hide(Window& window, Window::State state) {
    ++revision_;
    window.state_ = state;
    damage_.add(window.shown_bounds_);
    if (focus_.get() == &window)
        focus_topmost();
}

void WindowStack::show(Window& window) {
    if (window.minimized()) {
        window.shown_at_ = Port::ticks();
        window.resting_ = false;
    }
    window.state_ = Window::State::VISIBLE;
}

void WindowStack::focus_topmost() {
    const auto topmost =
        std::find_if(windows_.rbegin(), windows_.rend(), [](const auto& each) { return each->visible(); });
    focus(topmost == windows_.rend() ? nullptr : *topmost);
}

WindowList WindowStack::visible_windows() const {
    WindowList visible = windows_;
    std::erase_if(visible, [](const auto& window) { return !window->visible(); });
    return visible;
}

WindowList WindowStack::toggled_by_desktop() const {
    WindowList visible = visible_windows();
    return visible.empty() ? put_away_ : visible;
}

void WindowStack::toggle_desktop() {
    const Scheduler::Held held;
    damage_.add_all();
    const WindowList visible = visible_windows();
    if (visible.empty())
        return restore_desktop();

    put_away_ = visible;
    focus(nullptr);
    for (const auto& window : visible)
        hide(*window, Window::State::MINIMIZED);
    // The last ticks wait until all are hidden, for an app may close other windows in its tick.
    for (const auto& window : visible)
        if (window->is_open())
            last_tick(*window);
}

void WindowStack::restore_desktop() {
    for (const auto& window : std::exchange(put_away_, {}))
        show(*window);
    focus_topmost();
}

void WindowStack::tick_apps() {
    for_each_window([](const auto& window) {
        if (window->visible())
            window->step();
    });
}

void WindowStack::refresh_labels() {
    for_each_window([this](const auto& window) {
        if (!window->refresh_label())
            return;
        ++revision_;
        if (window->visible())
            damage_.add(window->title_bar());
    });
}

void WindowStack::redraw_apps() {
    for_each_window([this](const auto& window) {
        const bool drawn_aside = std::exchange(window->drawn_aside_, false);
        if (!window->visible())
            return;
        if (window->dirty())
            window->redraw();
        else if (!drawn_aside)
            return;
        damage_.add(window->client());
    });
}

void WindowStack::close_failed() {
    for_each_window([this](const auto& window) {
        if (window->failure())
            close(window);
    });
}

void WindowStack::damage_moved() {
    for (const auto& window : windows_) {
        const Rect before = std::exchange(window->shown_bounds_, window->bounds());
        if (before != window->bounds() && window->visible()) {
            damage_.add(before);
            damage_.add(window->bounds());
        }
    }
}

// What the focus changes: the title bar, the outline and the shadow.
void WindowStack::damage_chrome(const Window& window) {
    for (const Rect strip : window.bounds().around(window.client().inset(1, 0, 1, Window::RADIUS)))
        damage_.add(strip);
}
