#pragma once

#include <list>
#include <memory>
#include <span>

#include "lib/usb/input_context.h"
#include "lib/usb/usb_pipe.h"

// One device with its slot on a controller. It owns all the memory that the controller has for it, its pipes' too, so
// that none of it is used again before the slot is given up.
class UsbDevice {
public:
    // Gives a device that has just been reset an address and reads its descriptors; none if it does not answer.
    static std::unique_ptr<UsbDevice> set_up(const UsbPlace& place, UsbSpeed speed, UsbMemory& memory);

    UsbDevice(const UsbDevice&) = delete;
    ~UsbDevice();

    const UsbPlace& place() const { return place_; }
    UsbSpeed speed() const { return speed_; }
    int slot() const { return slot_; }
    int device_class() const { return device_class_; }
    bool is_hub() const { return device_class_ == HUB_CLASS; }
    const std::vector<UsbInterface>& interfaces() const { return configuration_.interfaces; }

    // Opens a pipe for each of the interfaces and switches the device's first configuration on.
    bool configure(std::span<const UsbInterface> interfaces, const UsbHubDescriptor& hub = {});
    std::list<UsbPipe>& pipes() { return pipes_; }

    // Whether it can still be asked. One that let a request go unanswered, or whose root port is empty, is asked
    // nothing more, so that a device pulled out in the middle of its set-up holds the caller up for one wait at most.
    enum class Reach : uint8_t { ANSWERS, SILENT, UNPLUGGED };
    Reach reach() const;
    bool answers() const { return reach() == Reach::ANSWERS; }

    // As Xhci::control(); none if it refused, kept silent or cannot be asked.
    std::optional<ByteView> control(const UsbRequest& request);
    // Empty if the device does not give it.
    ByteView descriptor(UsbDescriptors::Type type, uint16_t length);

private:
    static constexpr int HUB_CLASS = 9;

    struct Pages {
        UsbMemory::Page input, output, control_ring;
    };

    UsbDevice(const UsbPlace& place, UsbSpeed speed, int slot, UsbMemory& memory, Pages pages);

    Xhci& controller() const { return *place_.controller; }
    bool take_address();
    bool learn_packet_size();
    bool read_descriptors();
    bool open_pipe(const UsbInterface& interface);

    UsbPlace place_;
    UsbSpeed speed_;
    int slot_;
    UsbMemory& memory_;
    InputContext input_;
    // The device context, which only the controller reads and writes.
    UsbMemory::Page output_;
    TrbRing control_ring_;
    std::list<UsbPipe> pipes_;
    int device_class_ = 0;
    bool silent_ = false;
    UsbConfiguration configuration_{};
};
