#include "lib/usb/usb_keyboard.h"

#include <algorithm>

#include "lib/input/scancode.h"
#include "lib/platform/port.h"

namespace {

constexpr size_t MODIFIER_BYTE = 0, FIRST_KEY_BYTE = 2;
// What a keyboard reports in place of its keys when more are down than it can tell apart.
constexpr uint8_t TOO_MANY_KEYS = 1;

// Marks a code that is sent after the prefix.
constexpr uint16_t EXTENDED = 0x100;

// By their bit in the report: Ctrl, Shift, Alt and the logo key on the left, then on the right.
constexpr uint16_t MODIFIERS[] = {0x1D, 0x2A, 0x38, 0x15B, 0x11D, 0x36, 0x138, 0x15C};

// By usage; 0 where nothing is sent.
// clang-format off
constexpr uint16_t SCANCODES[] = {
    0, 0, 0, 0,                                                                   // no key, and three errors
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, // A to M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, // N to Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                   // 1 to 9, 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                                 // Enter, Esc, Backspace, Tab, Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35,       // - = [ ] \ # ; ' ` , . /
    0x3A,                                                                         // Caps Lock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,       // F1 to F12
    0x137, 0x46, 0,                                                               // Print Screen, Scroll Lock, Pause
    0x152, 0x147, 0x149, 0x153, 0x14F, 0x151,                                     // Insert, Home, PgUp, Del, End, PgDn
    0x14D, 0x14B, 0x150, 0x148,                                                   // right, left, down, up
    0x45, 0x135, 0x37, 0x4A, 0x4E, 0x11C,                                         // Num Lock, keypad / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53,             // keypad 1 to 9, 0, point
    0x56, 0x15D,                                                                  // the key left of Z, menu
};
// clang-format on
static_assert(std::size(SCANCODES) == 0x66);

uint16_t scancode_of(uint8_t usage) {
    return usage < std::size(SCANCODES) ? SCANCODES[usage] : 0;
}

bool among(ByteView keys, uint8_t usage) {
    return std::ranges::find(keys, usage) != keys.end();
}

} // namespace

void UsbKeyboard::report(ByteView bytes) {
    // The keyboard may be gone, and then no release would ever end the repeat.
    if (bytes.empty())
        repeat_.reset();
    if (bytes.size() <= FIRST_KEY_BYTE || bytes[FIRST_KEY_BYTE] == TOO_MANY_KEYS)
        return;
    Keys keys{};
    std::copy_n(&bytes[FIRST_KEY_BYTE], std::min(bytes.size() - FIRST_KEY_BYTE, keys.size()), keys.begin());
    change_to(bytes[MODIFIER_BYTE], keys);
}

void UsbKeyboard::change_to(uint8_t modifiers, const Keys& keys) {
    for (size_t bit = 0; bit < std::size(MODIFIERS); ++bit)
        if ((modifiers ^ modifiers_) >> bit & 1)
            send(MODIFIERS[bit], modifiers >> bit & 1 ? 0 : Scancode::RELEASE);
    for (const uint8_t usage : held_)
        if (!among(keys, usage))
            send(scancode_of(usage), Scancode::RELEASE);
    for (const uint8_t usage : keys)
        if (usage != 0 && !among(held_, usage)) {
            send(scancode_of(usage));
            repeat_ = {usage, Port::ticks() + REPEAT_DELAY};
        }
    modifiers_ = modifiers;
    held_ = keys;
    if (repeat_ && !among(held_, repeat_->usage))
        repeat_.reset();
}

// Repeats that fell due while nobody polled are not made up for.
void UsbKeyboard::tick() {
    if (!repeat_ || Port::ticks() < repeat_->due)
        return;
    send(scancode_of(repeat_->usage));
    repeat_->due = Port::ticks() + REPEAT_EVERY;
}

void UsbKeyboard::send(uint16_t code, uint8_t release) {
    if (code & EXTENDED)
        scancodes_.push_back(Scancode::PREFIX);
    if (code != 0)
        scancodes_.push_back((code & ~EXTENDED) | release);
}
