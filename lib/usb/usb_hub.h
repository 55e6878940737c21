#pragma once

#include "lib/usb/usb_device.h"
#include "lib/usb/usb_driver.h"

// Drives a USB 2 hub: powers its ports, watches them, and passes on what comes and goes there.
class UsbHub : public UsbDriver {
public:
    // Whoever keeps the devices.
    class Bus {
    public:
        virtual ~Bus() = default;

        // Gives up what is no longer at a port, and answers whether a new device there is to be reset and attached.
        virtual bool port_changed(const UsbPlace& place, UsbPortStatus status) = 0;
        // The device there has just been reset.
        virtual void attach(const UsbPlace& place, UsbSpeed speed) = 0;
    };

    UsbHub(UsbDevice& device, Bus& bus) : device_(device), bus_(bus) {}

    // Configures the hub, whose first interface tells of changes, and attaches what is plugged in.
    bool start();
    // Bit n says that port n has changed.
    void report(ByteView bytes) override;

private:
    void port_changed(int port);
    void plug_in(int port);
    std::optional<UsbSpeed> reset_port(int port);
    uint32_t port_status(int port);
    void clear_changes(int port);
    void send_to_port(int port, uint8_t request, uint16_t feature);

    UsbDevice& device_;
    Bus& bus_;
    int port_count_ = 0;
};
