/*
 * Gathers the PS/2 mouse's bytes into packets and turns each into a pointer state. Every report,
 * from this mouse or another caller, goes through move_to(), which updates the current state, adds
 * up the wheel and queues a copy. The take methods hand over what has gathered and empty it.
 */
#include "lib/input/mouse.h"

#include <algorithm>
#include <utility>

#include "lib/base/numbers.h"
#include "lib/input/ps2_controller.h"
#include "lib/platform/hw.h"

namespace {

constexpr uint8_t ALWAYS_SET = 1 << 3, X_NEGATIVE = 1 << 4, Y_NEGATIVE = 1 << 5;
constexpr uint8_t ACK = 0xFA;

// A stray acknowledgement has the marking bit too; read as flags it would throw the pointer with a button down.
bool first_byte(uint8_t byte) {
    return (byte & ALWAYS_SET) && byte != ACK;
}

// The sign is a ninth bit kept in the flags: low bits 254 with the sign set mean -2.
int movement(uint8_t low_bits, bool negative) {
    return negative ? low_bits - 256 : low_bits;
}

// Reads the low four bits as a signed number: 1 stays 1, and 15 becomes 7 - 8 = -1.
int signed_nibble(uint8_t byte) {
    return (byte & 7) - (byte & 8);
}

} // namespace

MouseButton Mouse::first_of(uint8_t buttons) {
    if (buttons & LEFT)
        return MouseButton::LEFT;
    if (buttons & RIGHT)
        return MouseButton::RIGHT;
    return buttons & MIDDLE ? MouseButton::MIDDLE : MouseButton::NONE;
}

Mouse::Mouse(int width, int height) : width_(width), height_(height), now_{width / 2, height / 2} {}

void Mouse::setup() {
    packet_size_ = Ps2Controller::start_mouse() == Ps2Controller::MouseKind::WITH_WHEEL ? WHEEL_PACKET : PLAIN_PACKET;
}

bool Mouse::poll() {
    const size_t before = states_.size();
    while (const auto byte = HW::hw_mouse()) {
        // Only a packet's start is tested, so after a lost byte the decoder skips ahead to a
        // plausible one.
        if (gathered_ == 0 && !first_byte(*byte))
            continue;
        packet_[gathered_++] = *byte;
        if (gathered_ == packet_size_) {
            decode_packet();
            gathered_ = 0;
        }
    }
    return states_.size() > before;
}

// The mouse counts y upwards. Without a wheel, the fourth byte stays 0.
void Mouse::decode_packet() {
    const auto [flags, across, up, turn] = packet_;
    // The flags go in whole, since move_to() keeps only the button bits.
    move_to(x() + movement(across, flags & X_NEGATIVE), y() - movement(up, flags & Y_NEGATIVE), flags,
            signed_nibble(turn));
}

void Mouse::move_to(int x, int y, uint8_t buttons, int wheel, int clicks) {
    now_ = {std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1), static_cast<uint8_t>(buttons & ALL_BUTTONS),
            clicks};
    // Added in 64 bits and then cut to int, so a long unread total cannot wrap.
    wheel_ = saturate<int>(int64_t{wheel_} + wheel);
    states_.push_back(now_);
}

std::vector<PointerState> Mouse::take_states() {
    return std::exchange(states_, {});
}

int Mouse::take_wheel() {
    return std::exchange(wheel_, 0);
}
