/*
 * Turns each usable report into one entry in moves_, and remembers the buttons so that unplugged()
 * can release them.
 */
#include "lib/usb/usb_mouse.h"

#include "lib/input/mouse.h"

namespace {

constexpr size_t BUTTONS = 0, ACROSS = 1, DOWN = 2, WHEEL = 3;

} // namespace

void UsbMouse::report(ByteView bytes) {
    if (bytes.size() <= DOWN)
        return;
    // A three-byte report has no wheel, which counts as 0. The bytes are signed: 0xFF is -1.
    const auto count = [&](size_t field) { return field < bytes.size() ? static_cast<int8_t>(bytes[field]) : 0; };
    buttons_ = bytes[BUTTONS] & Mouse::ALL_BUTTONS;
    // A USB wheel counts away from the user.
    moves_.push_back({count(ACROSS), count(DOWN), buttons_, -count(WHEEL)});
}

void UsbMouse::unplugged() {
    if (buttons_ != 0)
        moves_.push_back({.buttons = 0});
}
