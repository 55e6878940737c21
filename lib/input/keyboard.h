#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/input/key_event.h"

// The one decoder of scancode set 1. The PS/2 keyboard's bytes come from the kernel's queue and every other
// keyboard's are fed in, so all of them share the modifiers.
class Keyboard {
public:
    static bool interrupt_key(const KeyEvent& event) { return event.is_ctrl(Key::C); }

    // The presses since the last poll, oldest first.
    std::vector<KeyEvent> poll();
    void feed(uint8_t code) { fed_.push_back(code); }
    // Reads ahead for Ctrl+C and takes that one press out; the others stay for the next poll.
    bool interrupt_pressed();
    bool alt_held() const { return alt_; }

private:
    void decode_pending();
    void scancode(uint8_t byte);
    void press(uint8_t code, bool extended);
    std::optional<KeyEvent> decode(uint8_t code, bool extended) const;
    char32_t character_of(uint8_t code) const;

    bool shift_ = false;
    bool ctrl_ = false;
    bool alt_ = false;
    bool caps_ = false;
    bool caps_held_ = false;
    bool after_prefix_ = false;
    std::vector<uint8_t> fed_;
    std::vector<KeyEvent> waiting_;
};
