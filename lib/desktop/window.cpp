#include "lib/desktop/window.h"

#include <new>

#include "lib/desktop/wm.h"
#include "lib/sched/memory_watch.h"
#include "lib/sched/scheduler.h"

namespace {

constexpr int LIGHT_PITCH = 20, LIGHT_HIT_RADIUS = 8;
// Far beyond any screen, and far from where sums of coordinates overflow.
constexpr int FARTHEST = 1'000'000;

} // namespace

std::shared_ptr<Window> Window::make(std::shared_ptr<App> app, Point corner, Size client) {
    std::shared_ptr<Window> window(new Window(std::move(app), corner, client));
    window->app_->window_ = window;
    return window;
}

Window::Window(std::shared_ptr<App> app, Point corner, Size client)
    : app_(std::move(app)), corner_(corner), canvas_(std::make_shared<Canvas>(client, Theme::WINDOW)) {
    refresh_label();
}

Point Window::light_center(Light light) const {
    return corner_.moved(LIGHT_PITCH * (ordinal(light) + 1), TITLE_H / 2);
}

std::optional<Window::Light> Window::light_at(Point point) const {
    for (const Light light : {Light::CLOSE, Light::MINIMIZE, Light::MAXIMIZE}) {
        const Point off = point - light_center(light);
        if (int64_t{off.x} * off.x + int64_t{off.y} * off.y <= LIGHT_HIT_RADIUS * LIGHT_HIT_RADIUS)
            return light;
    }
    return std::nullopt;
}

std::vector<App::LayoutBox> Window::frame_boxes() const {
    using enum App::LayoutBox::Kind;
    static constexpr const char* NAMES[] = {"close", "minimize", "maximize"};
    std::vector<App::LayoutBox> boxes;
    for (const Light light : {Light::CLOSE, Light::MINIMIZE, Light::MAXIMIZE})
        boxes.push_back({CONTROL, NAMES[ordinal(light)],
                         Rect::centered_on(light_center(light), {2 * LIGHT_HIT_RADIUS, 2 * LIGHT_HIT_RADIUS})});
    boxes.push_back({TEXT, "title", title_box(), shown_title(), Gfx::BOLD, App::LayoutBox::Cut::CLIPPED});
    boxes.push_back({CONTROL, "resize grip", grip_mark()});
    return boxes;
}

void Window::move_to(Point corner) {
    corner_ = {std::clamp(corner.x, -FARTHEST, FARTHEST), std::clamp(corner.y, -FARTHEST, FARTHEST)};
}

namespace {

Size limited(Size client) {
    return {std::clamp(client.width, Window::MIN_W, Window::MAX_W),
            std::clamp(client.height, Window::MIN_H, Window::MAX_H)};
}

int64_t area(Size size) {
    return int64_t{size.width} * size.height;
}

// What must be free for a window to grow to a size: the room for the work of the apps open (WM::ROOM_FOR_WORK), or for
// the way out where the programs hold the memory only what the desktop keeps for its own frames; the canvas; and as
// much again for what the app makes at that size (a backdrop of the window's size, say).
int64_t room_to_grow(Size size, bool way_out) {
    const int64_t beside = way_out
                               ? MemoryWatch::room_for_the_desktop(Window::ROOM_BESIDE_WHEN_GROWN, WM::ROOM_FOR_WORK)
                               : WM::ROOM_FOR_WORK;
    return beside + 2 * area(size) * static_cast<int64_t>(sizeof(Color));
}

} // namespace

bool Window::may_take(Size client) {
    const Size size = limited(client);
    if (area(size) <= area(canvas_->size()) || MemoryWatch::has_room(room_to_grow(size, app_ && app_->ends_programs())))
        return true;
    refused_ = true;
    return false;
}

void Window::resize(Size client) {
    const Size size = limited(client);
    if (size == canvas_->size() || !is_open() || !may_take(size))
        return;
    try {
        canvas_ = std::make_shared<Canvas>(size, Theme::WINDOW);
    } catch (const std::bad_alloc&) {
        refused_ = true;
        return;
    }
    dirty_ = true;
    call([&](App& app) { app.resized(size); });
}

bool Window::dock(Rect place) {
    const Rect free = frame();
    if (!fill(place))
        return false;
    if (!docked())
        free_frame_ = free;
    maximized_ = false;
    return true;
}

void Window::undock() {
    if (docked() && fill(*free_frame_))
        detach();
}

void Window::detach() {
    free_frame_.reset();
    maximized_ = false;
}

void Window::toggle_maximize(Rect work_area) {
    if (maximized_)
        return undock();
    maximized_ = dock(work_area);
}

// The window moves only once it has its new size: one refused it stays where it was. It keeps the processor through
// its app's resized(), as the window manager's operations do, so that no frame shows it resized where it was.
bool Window::fill(Rect place) {
    const Size size = limited({place.width(), place.height() - TITLE_H});
    if (!may_take(size))
        return false;
    const Scheduler::Held held;
    resize(size);
    if (canvas_->size() != size)
        return false;
    move_to(place.origin());
    return true;
}

bool Window::refresh_label() {
    bool changed = false;
    const auto update = [&changed](auto& shown, auto fresh) {
        changed |= fresh != shown;
        shown = std::move(fresh);
    };
    ask([&](App& app) {
        update(shown_title_, app.title());
        if (dirty_)
            update(shown_icon_, AppIcon::of(app));
    });
    return changed;
}

void Window::step() {
    if (!resting_)
        ask([](App& app) { app.tick(); });
}

// Outside the frame the app draws straight on the canvas that the frames show: so the draw keeps the processor to its
// end, as the window manager's operations do, and no frame shows the picture half drawn.
void Window::draw_ahead() {
    if (!dirty_ || !visible())
        return;
    const Scheduler::Held held;
    redraw();
    dirty_ = true;
}

void Window::redraw() {
    dirty_ = false;
    if (!app_->draws_aside())
        ++draws_;
    const auto canvas = canvas_;
    canvas->noclip();
    ask([&](App& app) { app.draw(*canvas); });
}
