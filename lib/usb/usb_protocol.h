#pragma once

#include <cstdint>

#include "lib/platform/hw.h"

// The values are the controller's. It may name speeds above these.
enum class UsbSpeed : uint8_t { FULL = 1, LOW = 2, HIGH = 3, SUPER = 4 };

// What a root port or a hub's port has to tell.
struct UsbPortStatus {
    bool connected = false;
    // A device came or went since the last look. If one is connected, it is not the one that was there before.
    bool connect_changed = false;
};

// The time that a port has to come out of its reset.
constexpr Ticks USB_RESET_TICKS = 50;
// The rest that a device needs after a reset, and after it has taken its address.
constexpr Ticks USB_RECOVERY_TICKS = 2;

// The setup packet that opens a control transfer.
struct UsbRequest {
    // The parts of the type: the data's direction, who defines the request, and whom it is for.
    static constexpr uint8_t IN = 0x80, CLASS = 0x20, TO_INTERFACE = 1, TO_PORT = 3;
    static constexpr uint8_t GET_STATUS = 0, CLEAR_FEATURE = 1, SET_FEATURE = 3, GET_DESCRIPTOR = 6,
                             SET_CONFIGURATION = 9;

    uint8_t type;
    uint8_t request;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};
