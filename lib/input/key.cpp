/*
 * Translates keys to names and back. A key that bears a character is its own name through its
 * value, and the rest go through a table searched by either column. What neither source knows
 * gives an empty name or no key.
 */
#include "lib/input/key.h"

#include <algorithm>

namespace {

struct NamedKey {
    Key key;
    std::string_view name;
};

constexpr NamedKey NAMED_KEYS[] = {
    {Key::BACKSPACE, "backspace"},
    {Key::TAB, "tab"},
    {Key::ENTER, "enter"},
    {Key::ESC, "esc"},
    {Key::SPACE, "space"},
    {Key::UP, "up"},
    {Key::DOWN, "down"},
    {Key::LEFT, "left"},
    {Key::RIGHT, "right"},
    {Key::HOME, "home"},
    {Key::END, "end"},
    {Key::PAGE_UP, "pgup"},
    {Key::PAGE_DOWN, "pgdn"},
    {Key::INSERT, "insert"},
    {Key::DELETE, "delete"},
    {Key::SUPER, "super"},
    {Key::F1, "f1"},
    {Key::F2, "f2"},
    {Key::F3, "f3"},
    {Key::F4, "f4"},
    {Key::F5, "f5"},
    {Key::F6, "f6"},
    {Key::F7, "f7"},
    {Key::F8, "f8"},
    {Key::F9, "f9"},
    {Key::F10, "f10"},
    {Key::F11, "f11"},
    {Key::F12, "f12"},
};

// Every other key is named after the character that it bears.
constexpr std::string_view CHARACTER_KEYS = "abcdefghijklmnopqrstuvwxyz0123456789'*,-./;=[\\]`";

} // namespace

std::string_view key_name(Key key) {
    // Values from 0x80 up match nothing here, as the string holds only ASCII, so they go on to the
    // table.
    if (const size_t index = CHARACTER_KEYS.find(static_cast<char>(key)); index != std::string_view::npos)
        return CHARACTER_KEYS.substr(index, 1);
    const auto* named = std::ranges::find(NAMED_KEYS, key, &NamedKey::key);
    return named != std::end(NAMED_KEYS) ? named->name : "";
}

std::optional<Key> key_named(std::string_view name) {
    // The length is checked first because find() would also accept an empty name or a run such as
    // "abc".
    if (name.size() == 1 && CHARACTER_KEYS.find(name) != std::string_view::npos)
        return static_cast<Key>(name.front());
    const auto* named = std::ranges::find(NAMED_KEYS, name, &NamedKey::name);
    return named != std::end(NAMED_KEYS) ? std::optional(named->key) : std::nullopt;
}
