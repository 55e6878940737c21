#pragma once

#include <optional>
#include <vector>

#include "lib/base/bytes.h"
#include "lib/usb/usb_protocol.h"

// An interrupt endpoint that sends to the host: the only kind, besides the control endpoint, that is ever used.
struct UsbEndpoint {
    int number; // 1 to 15
    int packet_size;
    int interval; // in the unit of the device's speed

    int context_index() const { return number * 2 + 1; }
    // The interval as the controller counts it: 125 microseconds times 2 to this power.
    int interval_exponent(UsbSpeed speed) const;
};

// One function of a device, in its main setting, with its first such endpoint.
struct UsbInterface {
    enum class Kind { OTHER, BOOT_KEYBOARD, BOOT_MOUSE };

    uint8_t number;
    Kind kind;
    UsbEndpoint endpoint;
};

struct UsbConfiguration {
    uint8_t value;
    // Only those that have an endpoint, and no two with the same one.
    std::vector<UsbInterface> interfaces;
};

struct UsbHubDescriptor {
    int port_count = 0;
    // The transaction translator's pause between transfers: 0 to 3 for 8 to 32 bit times.
    int think_time = 0;
    Ticks power_wait = 0;
};

// Reads what devices say about themselves. Any bytes are safe: what is cut off or makes no sense is refused.
namespace UsbDescriptors {

enum class Type : uint8_t { DEVICE = 1, CONFIGURATION = 2, INTERFACE = 4, ENDPOINT = 5, HUB = 0x29 };

// A device's head is all that can be read before the size of its packets is known.
constexpr uint16_t DEVICE_HEAD_BYTES = 8, DEVICE_BYTES = 18, CONFIGURATION_BYTES = 9, HUB_BYTES = 9;

std::optional<int> control_packet_size(ByteView device_head, UsbSpeed speed);
std::optional<int> device_class(ByteView device);
// The bytes of a configuration together with its interfaces and endpoints.
std::optional<uint16_t> total_length(ByteView configuration);
std::optional<UsbConfiguration> configuration(ByteView whole);
std::optional<UsbHubDescriptor> hub(ByteView descriptor);

} // namespace UsbDescriptors
