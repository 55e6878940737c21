#pragma once

#include <list>
#include <memory>
#include <vector>

#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "lib/usb/usb_hub.h"
#include "lib/usb/usb_mouse.h"

// The front of the USB stack. It keeps track of what is plugged in, and makes USB keyboards and mice act as if they
// were the PS/2 ones. It has no task and no interrupt: all its work happens in start() and poll().
class Usb : private UsbHub::Bus {
public:
    Usb() = default;
    Usb(const Usb&) = delete;

    // Starts every controller and sets up what is plugged in.
    void start();
    // A device that has just been plugged in holds the caller up until it is set up.
    void poll(Keyboard& keyboard, Mouse& mouse);

    bool present() const { return !controllers_.empty(); }
    int keyboard_count() const { return count_driven(UsbInterface::Kind::BOOT_KEYBOARD); }
    int mouse_count() const { return count_driven(UsbInterface::Kind::BOOT_MOUSE); }

private:
    struct Function {
        UsbPipe& pipe;
        std::unique_ptr<UsbDriver> driver;
    };

    // A port with something in it. That gets one try, so there is no device if it did not answer.
    struct Connection {
        UsbPlace place;
        std::unique_ptr<UsbDevice> device;
        std::vector<Function> functions;
    };

    bool port_changed(const UsbPlace& place, UsbPortStatus status) override;
    void attach(const UsbPlace& place, UsbSpeed speed) override;

    void handle(Xhci& controller, const XhciEvent& event);
    void transfer_done(const Xhci& controller, const XhciEvent& event);
    void root_port_changed(Xhci& controller, int port);
    void attach_hub(Connection& connection);
    void attach_input(Connection& connection);
    void start_input(Connection& connection, UsbPipe& pipe);
    // Whether a device at the place itself goes too.
    enum class Below : uint8_t { AND_AT, STRICTLY };

    void give_up_if_lost(Connection& connection);
    void forget_below(const UsbPlace& place, Below which = Below::AND_AT);
    static void unplug(const Connection& connection);
    int count_driven(UsbInterface::Kind kind) const;

    UsbMemory memory_;
    std::vector<std::unique_ptr<Xhci>> controllers_;
    ByteVector scancodes_;
    std::vector<UsbMouse::Move> moves_;
    // A list, because a hub's driver adds and removes others while its own connection is in use.
    std::list<Connection> connections_;
};
