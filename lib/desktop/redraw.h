#pragma once

#include <type_traits>

#include "lib/desktop/app.h"

// Sets a value that the app shows, such as the control under the pointer, and has it drawn only if that is news.
template <typename Value>
void set_shown(App& app, Value& shown, const std::type_identity_t<Value>& value) {
    if (shown != value) {
        shown = value;
        app.invalidate();
    }
}
