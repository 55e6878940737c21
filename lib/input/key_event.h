#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/gfx/geometry.h"
#include "lib/input/key.h"

// One key press: the key, what it types and the modifiers that were held.
struct KeyEvent {
    Key key;
    // 0 when the key types nothing. With Ctrl or Alt held, only Enter, Tab and Space type anything.
    char32_t character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    // The press that types a character on a US keyboard. One that no key bears comes as typed by the space bar.
    static KeyEvent typing(char32_t character);
    // Ctrl with a key, as the keyboard reports it.
    static KeyEvent with_ctrl(Key key);

    std::string_view name() const { return key_name(key); }
    // The character as UTF-8, or the empty text.
    std::string text() const;

    // Whether it types a visible character or a space, as opposed to nothing, a tab or a line feed.
    bool is_printable() const { return character >= ' '; }
    bool is_ctrl(Key wanted) const { return ctrl && key == wanted; }
    // Enter or Space, which press the control that has the focus.
    bool activates() const { return key == Key::ENTER || key == Key::SPACE; }
    // The number on a key of the digit row, whatever the modifiers.
    std::optional<int> digit() const;
    // An arrow key's direction as one step on the screen: up is (0, -1).
    std::optional<Point> arrow() const;

    bool operator==(const KeyEvent&) const = default;
};
