#include "lib/desktop/window.h"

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

void Window::resize(Size client) {
    const Size size{std::clamp(client.width, MIN_W, MAX_W), std::clamp(client.height, MIN_H, MAX_H)};
    if (size == canvas_->size() || !is_open())
        return;
    canvas_ = std::make_shared<Canvas>(size, Theme::WINDOW);
    dirty_ = true;
    call([&](App& app) { app.resized(size); });
}

void Window::dock(Rect place) {
    if (!docked())
        free_frame_ = frame();
    maximized_ = false;
    fill(place);
}

void Window::undock() {
    if (!docked())
        return;
    const Rect place = *free_frame_;
    detach();
    fill(place);
}

void Window::detach() {
    free_frame_.reset();
    maximized_ = false;
}

void Window::toggle_maximize(Rect work_area) {
    if (maximized_)
        return undock();
    dock(work_area);
    maximized_ = docked();
}

void Window::fill(Rect place) {
    move_to(place.origin());
    resize({place.width(), place.height() - TITLE_H});
}

bool Window::refresh_label() {
    bool changed = false;
    const auto update = [&changed](auto& shown, auto fresh) {
        changed |= fresh != shown;
        shown = std::move(fresh);
    };
    call([&](App& app) {
        update(shown_title_, app.title());
        if (dirty_)
            update(shown_icon_, AppIcon::of(app));
    });
    return changed;
}

void Window::draw_ahead() {
    if (!dirty_ || !visible())
        return;
    redraw();
    dirty_ = true;
}

void Window::redraw() {
    dirty_ = false;
    ++draws_;
    const auto canvas = canvas_;
    canvas->noclip();
    call([&](App& app) { app.draw(*canvas); });
}
