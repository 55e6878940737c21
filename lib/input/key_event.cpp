/*
 * Builds key presses from a character or a Ctrl combination and reads digits and directions back
 * out of them. The US layout's two tables link characters to keys.
 */
#include "lib/input/key_event.h"

#include "lib/base/numbers.h"
#include "lib/base/utf8.h"
#include "lib/input/us_layout.h"

KeyEvent KeyEvent::typing(char32_t character) {
    // Zero is kept out of the search because it marks table places without a character.
    for (size_t code = 0; character != 0 && code < UsLayout::SIZE; ++code) {
        const char32_t plain = UsLayout::PLAIN[code], shifted = UsLayout::SHIFT[code];
        // 'a' is found as plain, while 'A' is found as shifted and gives the same key with Shift.
        if (character == plain || character == shifted)
            return {.key = static_cast<Key>(plain), .character = character, .shift = character != plain};
    }
    return {.key = Key::SPACE, .character = character};
}

KeyEvent KeyEvent::with_ctrl(Key key) {
    const bool types = key == Key::ENTER || key == Key::TAB || key == Key::SPACE;
    return {.key = key, .character = types ? static_cast<char32_t>(key) : 0, .ctrl = true};
}

std::string KeyEvent::text() const {
    return character != 0 ? Utf8::encode(character) : "";
}

std::optional<int> KeyEvent::digit() const {
    if (key < Key::DIGIT_0 || key > Key::DIGIT_9)
        return std::nullopt;
    // The digit keys have consecutive values, so DIGIT_7 gives 7.
    return ordinal(key) - ordinal(Key::DIGIT_0);
}

std::optional<Point> KeyEvent::arrow() const {
    switch (key) {
    case Key::UP: return Point{0, -1};
    case Key::DOWN: return Point{0, 1};
    case Key::LEFT: return Point{-1, 0};
    case Key::RIGHT: return Point{1, 0};
    default: return std::nullopt;
    }
}
