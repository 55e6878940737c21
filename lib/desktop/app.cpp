/*
 * Carries out an app's requests through its window or the window manager. The window is held
 * weakly, so each method locks it first and copes with finding none.
 */
#include "lib/desktop/app.h"

#include <fmt/core.h>

#include "lib/desktop/wm.h"

void App::invalidate() {
    if (const auto own = window())
        own->invalidate();
}

void App::rest() {
    if (const auto own = window())
        own->rest();
}

bool App::window_is_open() const {
    const auto own = window();
    return own && own->is_open();
}

bool App::has_focus() const {
    const auto own = window();
    // Without the first test, an app without a window would equal an empty focus.
    return own && own == wm().focused();
}

void App::close_window() {
    wm().close(window());
}

WM& App::wm() {
    return WM::current();
}

Size App::client_size() const {
    const auto own = window();
    return own ? own->canvas().size() : initial_size();
}

App::Function App::button_function(int index, std::string name, std::string key) {
    return {std::move(name), {fmt::format("button {}", index)}, std::move(key)};
}
