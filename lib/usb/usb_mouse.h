#pragma once

#include <vector>

#include "lib/usb/usb_driver.h"

// Turns a boot mouse's reports into moves of the pointer, one pixel for each count.
class UsbMouse : public UsbDriver {
public:
    // The buttons and the wheel count as they do for Mouse.
    struct Move {
        int dx = 0, dy = 0;
        uint8_t buttons = 0;
        int wheel = 0;

        bool operator==(const Move&) const = default;
    };

    // The moves are appended to the list.
    explicit UsbMouse(std::vector<Move>& moves) : moves_(moves) {}

    void report(ByteView bytes) override;
    void unplugged() override;

private:
    std::vector<Move>& moves_;
    uint8_t buttons_ = 0;
};
