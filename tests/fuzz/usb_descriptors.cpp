/*
 * Reads the same raw bytes as several kinds of USB descriptor and aborts when an accepted value is
 * out of range. A refusal comes back empty and passes.
 */
#include "lib/usb/usb_descriptors.h"

#include <cstdlib>
#include <set>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

// Whatever a device says, what is accepted must fit the fields of the controller's contexts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView bytes(data, size);
    UsbDescriptors::device_class(bytes);
    UsbDescriptors::total_length(bytes);
    for (const UsbSpeed speed : {UsbSpeed::FULL, UsbSpeed::SUPER})
        if (const auto packet_size = UsbDescriptors::control_packet_size(bytes, speed))
            require(*packet_size >= 8 && *packet_size <= 0xFFFF);
    if (const auto hub = UsbDescriptors::hub(bytes))
        require(hub->port_count <= 15 && hub->think_time <= 3);

    // Indexes 0 and 1 count as taken from the start, and the set spans all interfaces, so insert
    // also fails when two endpoints share an index.
    std::set<int> contexts{0, 1};
    for (const UsbInterface& interface : UsbDescriptors::configuration(bytes).value_or(UsbConfiguration()).interfaces) {
        require(interface.endpoint.context_index() <= 31 && contexts.insert(interface.endpoint.context_index()).second);
        // As unsigned, a negative exponent becomes huge and fails too.
        for (const UsbSpeed speed : {UsbSpeed::LOW, UsbSpeed::HIGH})
            require(static_cast<unsigned>(interface.endpoint.interval_exponent(speed)) <= 15);
    }
    return 0;
}
