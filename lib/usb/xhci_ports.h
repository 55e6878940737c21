#pragma once

#include <optional>
#include <vector>

#include "lib/usb/usb_protocol.h"
#include "lib/usb/xhci_layout.h"

// A controller's root ports, numbered from 1.
class XhciPorts {
public:
    explicit XhciPorts(const XhciLayout& layout);

    int count() const { return static_cast<int>(ports_.size()); }
    bool has(int port) const { return port >= 1 && port <= count(); }

    void power() const;
    // Looks without clearing any change.
    bool connected(int port) const;
    // Also clears the changes that it saw, so that the next one makes a new event.
    UsbPortStatus take_status(int port) const;
    // The speed of the device on the port, if the port came up.
    std::optional<UsbSpeed> reset(int port) const;

private:
    struct RootPort {
        Registers registers;
        bool usb3 = false;
    };

    std::vector<RootPort> ports_;
};
