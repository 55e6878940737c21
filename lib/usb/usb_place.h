#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Xhci;

// Where a device is plugged in: a controller's root port, and the way from there through hubs.
struct UsbPlace {
    // The port of the high-speed hub that talks to a slower device on the controller's behalf; zeros for none.
    struct Translator {
        int slot = 0, port = 0;
    };

    // The place at a port of the hub that is plugged in here.
    UsbPlace below(int hub_port) const;
    // Whether the other place is this one or lies below it.
    bool leads_to(const UsbPlace& other) const;
    // Writes "usb: port 3 route 21: " and the message.
    void log(std::string_view message) const;

    Xhci* controller;
    int root_port;
    // Four bits for each hub's port, the first hub's lowest.
    uint32_t route = 0;
    int depth = 0;
    Translator translator;
};
