/*
 * Collects input from the devices and the optional host link, then passes keys and pointer states
 * on to the parts of the desktop. Keys go down a fixed order of takers, while pointer states go
 * through the pointer router. The host link is read on the key side only, and what it reports of
 * the mouse waits in the shared mouse object for handle_mouse().
 */
#include "lib/desktop/input_router.h"

#include "lib/desktop/host_link.h"
#include "lib/desktop/shell.h"

InputRouter::InputRouter(Shell& shell, HostLink* host_link)
    : shell_(shell),
      host_link_(host_link),
      mouse_(shell.damage.screen().width(), shell.damage.screen().height()),
      pointer_(shell, mouse_.position()) {
    mouse_.setup();
}

void InputRouter::poll_other_input() {
    if (host_link_)
        host_link_->poll(keyboard_, mouse_);
    shell_.hooks.poll_devices(keyboard_, mouse_);
}

bool InputRouter::interrupt_key() {
    poll_other_input();
    return keyboard_.interrupt_pressed();
}

void InputRouter::handle_keys() {
    poll_other_input();
    for (const KeyEvent& event : keyboard_.poll())
        key(event);
    // Checked after the queued keys, so a Tab that arrives together with the release of Alt still
    // reaches the switcher.
    if (shell_.switcher.active() && !keyboard_.alt_held())
        shell_.switcher.finish();
}

void InputRouter::key(const KeyEvent& event) {
    // Ctrl+C goes on down the chain when interrupt() returns false, so an app can still receive
    // it.
    if (shell_.hooks.take_key(event) || (event.is_ctrl(Key::C) && shell_.hooks.interrupt()))
        return;
    const auto focused = shell_.stack.focused();
    if (shell_.switcher.active())
        shell_.switcher.key(event);
    else if (shell_.menu.is_open())
        shell_.menu.key(event);
    else if (event.alt && event.key == Key::TAB)
        shell_.switcher.start(event);
    else if (event.key == Key::SUPER || event.is_ctrl(Key::ESC)) // Browsers keep the logo key for themselves.
        shell_.menu.toggle();
    else if (event.alt && event.is_ctrl(Key::D))
        shell_.stack.toggle_desktop();
    else if (!focused)
        shell_.icons.key(event);
    else if (event.is_ctrl(Key::W))
        shell_.stack.close(focused);
    else
        focused->call([&](App& app) { app.key(event); });
}

void InputRouter::handle_mouse() {
    mouse_.poll();
    shell_.hooks.poll_devices(keyboard_, mouse_);
    pointer_.refresh();
    if (const int steps = mouse_.take_wheel())
        pointer_.turn_wheel(steps);
    for (const PointerState& state : mouse_.take_states())
        pointer_.report(state);
    // Once after all the reports, so ten of them in a frame move or resize the window once.
    shell_.drag.follow(pointer_.position());
}
