/*
 * Compares the buttons of each report with those of the last one to tell a press, a release, a
 * drag and a hover apart. A press goes to the open menu first, then to the taskbar, a window or
 * the icons. A press in a window's client part captures that window, and later moves go to it
 * wherever the pointer is, until a release. Both remembered windows are weak pointers and are
 * checked for visibility before they get an event.
 */
#include "lib/desktop/pointer_router.h"

#include "lib/desktop/shell.h"
#include "lib/platform/port.h"

using Kind = MouseEvent::Kind;

void PointerRouter::report(const PointerState& state) {
    position_ = state.position();
    const uint8_t pressed = state.buttons & ~buttons_, released = buttons_ & ~state.buttons;
    buttons_ = state.buttons;
    // A release report no longer has its button in state.buttons, so the released bits are added
    // to find it.
    const MouseButton button = Mouse::first_of(state.buttons | released);
    if (pressed)
        press(button, state.clicks);
    else if (released)
        release(button);
    else if (shell_.drag.active())
        shell_.drag.pointer_moved(position_);
    else if (const auto window = if_visible(captured_))
        send(*window, {.kind = Kind::DRAG, .button = button});
    else
        hover();
}

void PointerRouter::turn_wheel(int steps) {
    // A report turns one page at most, however many steps it holds: sign(3) is 1. While the menu
    // is open but not under the pointer, the icons keep their page.
    if (shell_.menu.covers(position_))
        shell_.menu.turn_page(sign(steps));
    else if (const auto window = window_under_pointer())
        send(*window, {.kind = Kind::WHEEL, .wheel = steps});
    else if (!shell_.menu.is_open())
        shell_.icons.turn_page(sign(steps));
}

void PointerRouter::refresh() {
    captured_ = if_visible(captured_);
    hovered_ = if_visible(hovered_);
}

std::shared_ptr<Window> PointerRouter::window_under_pointer() const {
    const bool covered = shell_.taskbar.area().contains(position_) || shell_.menu.covers(position_);
    return covered ? nullptr : shell_.stack.window_at(position_);
}

// Fills in where the pointer is in the client area.
void PointerRouter::send(Window& window, MouseEvent event) const {
    // With the client area at (100, 50), a pointer at (90, 80) gives (-10, 30): a captured window
    // can get points outside its client area.
    const Point inside = position_ - window.client().origin();
    window.call([&](App& app) { app.mouse(event.at(inside.x, inside.y)); });
}

// A third quick press begins a new pair.
bool PointerRouter::completes_double_click() {
    const Click click{position_, Port::ticks()};
    // This click is stored before the tests, so one that comes too late or too far away is itself
    // the first of a possible new pair.
    const std::optional<Click> last = std::exchange(last_click_, click);
    if (!last || click.time - last->time >= DOUBLE_CLICK_TICKS)
        return false;
    const Point travel = click.position - last->position;
    // The larger of the two distances counts: a travel of (5, -5) still makes a pair, (6, 0) does
    // not.
    if (std::max(std::abs(travel.x), std::abs(travel.y)) >= DOUBLE_CLICK_DISTANCE)
        return false;
    last_click_.reset();
    return true;
}

void PointerRouter::press(MouseButton button, int host_clicks) {
    shell_.hooks.before_press();
    // The own count is asked first, so the click is recorded even when the host has already
    // counted two.
    const int clicks = completes_double_click() || host_clicks >= 2 ? 2 : 1;
    if (shell_.menu.covers(position_))
        return shell_.menu.press(position_);
    // The start button closes the menu by itself.
    if (shell_.menu.is_open() && !shell_.taskbar.start_zone().contains(position_))
        shell_.menu.toggle();

    if (shell_.taskbar.area().contains(position_))
        shell_.taskbar.press(position_);
    else if (const auto window = shell_.stack.window_at(position_))
        press_window(window, button, clicks);
    else
        shell_.icons.press(position_, clicks);
}

void PointerRouter::press_window(const std::shared_ptr<Window>& window, MouseButton button, int clicks) {
    if (window != shell_.stack.focused())
        shell_.stack.focus(window);
    // A press on the title bar or the grip returns before the capture below, so the app is not
    // told of it.
    if (window->title_bar().contains(position_))
        return press_title_bar(window, clicks);
    if (window->grip().contains(position_))
        return shell_.drag.start_resize(window, position_);
    captured_ = window;
    send(*window, {.kind = Kind::DOWN, .button = button, .clicks = clicks});
}

void PointerRouter::press_title_bar(const std::shared_ptr<Window>& window, int clicks) {
    const std::optional<Window::Light> light = window->light_at(position_);
    // The lights come before the double click, so two quick presses on MINIMIZE do not maximize.
    if (light == Window::Light::CLOSE)
        shell_.stack.close(window);
    else if (light == Window::Light::MINIMIZE)
        shell_.stack.minimize(window);
    else if (light == Window::Light::MAXIMIZE || clicks == 2)
        shell_.stack.maximize(window);
    else
        shell_.drag.start_move(window, position_);
}

void PointerRouter::release(MouseButton button) {
    if (const auto window = if_visible(std::exchange(captured_, {})))
        send(*window, {.kind = Kind::UP, .button = button});
    shell_.drag.release(position_);
}

void PointerRouter::hover() {
    const auto window = window_under_pointer();
    // Over a title bar or the desktop this passes null, which makes the window left behind get its
    // leave event.
    hover_client(window && window->client().contains(position_) ? window : nullptr);
    const bool on_desktop = !window && !shell_.taskbar.area().contains(position_) && !shell_.menu.covers(position_);
    shell_.icons.hover(on_desktop ? std::optional(position_) : std::nullopt);
    shell_.taskbar.hover(position_);
    if (shell_.menu.is_open())
        shell_.menu.hover(position_);
}

void PointerRouter::hover_client(const std::shared_ptr<Window>& window) {
    // hovered_ already holds the new window when the old one is told to leave. A move within the
    // same window sends no leave.
    if (const auto left = if_visible(std::exchange(hovered_, window)); left && left != window)
        left->call([](App& app) { app.mouse(MouseEvent::leave()); });
    if (const auto entered = if_visible(hovered_))
        send(*entered, {.kind = Kind::MOVE});
}
