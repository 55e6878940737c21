#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lib/input/mouse_event.h"

// Where the pointer was after one report of any device, and what was held.
struct PointerState {
    int x;
    int y;
    // A set of Mouse::LEFT, RIGHT and MIDDLE.
    uint8_t buttons = 0;
    // The host's own count for a press; 0 leaves it to the window manager to time double clicks.
    int clicks = 0;

    Point position() const { return {x, y}; }
    bool operator==(const PointerState&) const = default;
};

// The one record of the pointer, whatever moves it, and the decoder of the PS/2 mouse's packets.
class Mouse {
public:
    static constexpr uint8_t LEFT = 1 << 0, RIGHT = 1 << 1, MIDDLE = 1 << 2, ALL_BUTTONS = LEFT | RIGHT | MIDDLE;

    // The button that stands for a set: the left before the right before the middle one.
    static MouseButton first_of(uint8_t buttons);

    // It starts in the middle of a screen of this size.
    Mouse(int width, int height);

    // Starts the PS/2 mouse, if there is one. Its interrupt must still be masked.
    void setup();
    // Decodes what the PS/2 mouse has sent, and answers whether a packet was completed.
    bool poll();
    // The position is cut to the screen.
    void move_to(int x, int y, uint8_t buttons, int wheel = 0, int clicks = 0);

    // One state for each report, so that a click shorter than a frame is still a press and a release.
    std::vector<PointerState> take_states();
    int take_wheel();

    int x() const { return now_.x; }
    int y() const { return now_.y; }
    Point position() const { return now_.position(); }
    uint8_t buttons() const { return now_.buttons; }
    int wheel() const { return wheel_; }

private:
    static constexpr int PLAIN_PACKET = 3, WHEEL_PACKET = 4;

    void decode_packet();

    int width_;
    int height_;
    PointerState now_;
    int wheel_ = 0;
    std::vector<PointerState> states_;
    std::array<uint8_t, WHEEL_PACKET> packet_{};
    int packet_size_ = PLAIN_PACKET;
    int gathered_ = 0;
};
