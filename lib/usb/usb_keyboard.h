#pragma once

#include <array>
#include <optional>

#include "lib/platform/hw.h"
#include "lib/usb/usb_driver.h"

// Turns a boot keyboard's reports of what is held into the bytes that a PS/2 keyboard would send, its repeats included.
class UsbKeyboard : public UsbDriver {
public:
    static constexpr Ticks REPEAT_DELAY = 50, REPEAT_EVERY = 3;

    // The bytes are appended to the list.
    explicit UsbKeyboard(ByteVector& scancodes) : scancodes_(scancodes) {}

    void report(ByteView bytes) override;
    void tick() override;
    void unplugged() override { change_to(0, {}); }

private:
    // The usages of the keys that are down; 0 in the places to spare.
    using Keys = std::array<uint8_t, 6>;

    struct Repeat {
        uint8_t usage;
        Ticks due;
    };

    void change_to(uint8_t modifiers, const Keys& keys);
    void send(uint16_t code, uint8_t release = 0);

    ByteVector& scancodes_;
    uint8_t modifiers_ = 0;
    Keys held_{};
    std::optional<Repeat> repeat_;
};
