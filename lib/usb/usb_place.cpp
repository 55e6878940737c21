/*
 * Extends and compares the routes that lead through hubs to a device, and puts them in front of
 * log messages.
 */
#include "lib/usb/usb_place.h"

#include "lib/platform/serial.h"

namespace {

constexpr int BITS_PER_HUB = 4;

} // namespace

UsbPlace UsbPlace::below(int hub_port) const {
    // Port 2 of a hub at route 1, depth 1, gives 1 | 2 << 4, route 0x21.
    return {controller, root_port, route | hub_port << BITS_PER_HUB * depth, depth + 1, translator};
}

bool UsbPlace::leads_to(const UsbPlace& other) const {
    // Depth 0 gives mask 0, so a root port leads to all below it.
    const uint32_t this_far = (1u << BITS_PER_HUB * depth) - 1;
    return other.controller == controller && other.root_port == root_port && (other.route & this_far) == route;
}

void UsbPlace::log(std::string_view message) const {
    if (depth == 0)
        Serial::log("usb: port {}: {}", root_port, message);
    else
        Serial::log("usb: port {} route {:x}: {}", root_port, route, message);
}
