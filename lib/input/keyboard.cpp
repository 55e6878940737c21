/*
 * Turns scancode bytes into key presses. Both poll() and interrupt_pressed() first run
 * decode_pending(), which feeds each byte to scancode(). That updates the prefix and modifier
 * state or passes a press on to decode(), whose events gather in waiting_ until poll() takes them.
 */
#include "lib/input/keyboard.h"

#include <algorithm>
#include <span>
#include <utility>

#include "lib/base/text.h"
#include "lib/input/scancode.h"
#include "lib/input/us_layout.h"
#include "lib/platform/hw.h"

namespace {

struct SpecialKey {
    uint8_t code;
    Key key;
    char32_t character = 0;
};

constexpr SpecialKey EXTENDED[] = {
    {0x1C, Key::ENTER, '\n'}, {0x35, Key::SLASH},  {0x47, Key::HOME},  {0x48, Key::UP},    {0x49, Key::PAGE_UP},
    {0x4B, Key::LEFT},        {0x4D, Key::RIGHT},  {0x4F, Key::END},   {0x50, Key::DOWN},  {0x51, Key::PAGE_DOWN},
    {0x52, Key::INSERT},      {0x53, Key::DELETE}, {0x5B, Key::SUPER}, {0x5C, Key::SUPER},
};

constexpr SpecialKey FKEYS[] = {
    {0x3B, Key::F1}, {0x3C, Key::F2}, {0x3D, Key::F3}, {0x3E, Key::F4},  {0x3F, Key::F5},  {0x40, Key::F6},
    {0x41, Key::F7}, {0x42, Key::F8}, {0x43, Key::F9}, {0x44, Key::F10}, {0x57, Key::F11}, {0x58, Key::F12},
};

// Flipping this bit changes the case either way: 0x61 becomes 0x41 and back.
constexpr char32_t CASE_BIT = 'a' - 'A';

} // namespace

std::vector<KeyEvent> Keyboard::poll() {
    decode_pending();
    return std::exchange(waiting_, {});
}

bool Keyboard::interrupt_pressed() {
    decode_pending();
    // Finds the oldest Ctrl+C; the presses around it keep their order.
    const auto found = std::ranges::find_if(waiting_, interrupt_key);
    if (found == waiting_.end())
        return false;
    waiting_.erase(found);
    return true;
}

void Keyboard::decode_pending() {
    while (const auto byte = HW::hw_key())
        scancode(*byte);
    for (const uint8_t byte : fed_)
        scancode(byte);
    fed_.clear();
}

void Keyboard::scancode(uint8_t byte) {
    // The prefix counts for one byte only. It sets the flag and returns, and the next byte reads
    // the flag as extended while clearing it.
    const bool extended = std::exchange(after_prefix_, byte == Scancode::PREFIX);
    if (after_prefix_)
        return;
    // The release bit is split off, so a press and its release share one code.
    const bool down = !(byte & Scancode::RELEASE);
    const uint8_t code = byte & ~Scancode::RELEASE;
    switch (code) {
    case Scancode::LEFT_SHIFT:
    case Scancode::RIGHT_SHIFT:
        // Keyboards wrap the editing keys in prefixed Shift codes that no finger caused.
        if (!extended)
            shift_ = down;
        break;
    // Left and right Ctrl differ only in the prefix, so they share one flag; Alt works likewise.
    case Scancode::CTRL: ctrl_ = down; break;
    case Scancode::ALT: alt_ = down; break;
    case Scancode::CAPS_LOCK:
        // A held key repeats its press, and only the first of them turns Caps Lock over.
        if (!extended && down && !caps_held_)
            caps_ = !caps_;
        if (!extended)
            caps_held_ = down;
        break;
    default:
        // Releases of ordinary keys leave no event.
        if (down)
            press(code, extended);
    }
}

void Keyboard::press(uint8_t code, bool extended) {
    if (const auto event = decode(code, extended))
        waiting_.push_back(*event);
}

std::optional<KeyEvent> Keyboard::decode(uint8_t code, bool extended) const {
    const auto specials = extended ? std::span<const SpecialKey>(EXTENDED) : FKEYS;
    if (const auto special = std::ranges::find(specials, code, &SpecialKey::code); special != specials.end())
        return KeyEvent{special->key, special->character, shift_, ctrl_, alt_};
    // An unknown prefixed code must stop here, or it would be taken for the plain key with the
    // same code.
    if (extended || code >= UsLayout::SIZE || UsLayout::PLAIN[code] == 0)
        return std::nullopt;
    // The key comes from the plain table even with Shift, so Shift+1 is still DIGIT_1 and only the
    // character differs.
    return KeyEvent{static_cast<Key>(UsLayout::PLAIN[code]), character_of(code), shift_, ctrl_, alt_};
}

char32_t Keyboard::character_of(uint8_t code) const {
    const char32_t character = (shift_ ? UsLayout::SHIFT : UsLayout::PLAIN)[code];
    // Tested before the modifiers so that Enter, Tab and Space still type with Ctrl or Alt held.
    if (Text::is_space(character))
        return character;
    if (character < ' ' || ctrl_ || alt_)
        return 0;
    // With Shift and Caps Lock together, the shifted 'A' turns back into 'a'.
    return caps_ && Text::is_letter(character) ? character ^ CASE_BIT : character;
}
