/*
 * Turns the raw bytes of device, configuration and hub descriptors into checked values. Each
 * public reader first has is() test the type and both lengths, so that the fixed offsets below
 * stay inside the view, and answers none if that fails. configuration() walks a whole block with
 * next_descriptor() and pairs interfaces with the interrupt endpoints that follow them. Nothing
 * here keeps state or talks to a device.
 */
#include "lib/usb/usb_descriptors.h"

#include <algorithm>
#include <bit>

namespace {

using UsbDescriptors::Type;

// The offsets of the fields, after the two that every descriptor begins with.
constexpr size_t LENGTH = 0, TYPE = 1, HEADER_BYTES = 2;
constexpr size_t DEVICE_CLASS = 4, CONTROL_PACKET_SIZE = 7;
constexpr size_t TOTAL_LENGTH = 2, CONFIGURATION_VALUE = 5;
constexpr size_t INTERFACE_NUMBER = 2, ALTERNATE_SETTING = 3, INTERFACE_CLASS = 5, SUBCLASS = 6, PROTOCOL = 7,
                 INTERFACE_BYTES = 9;
constexpr size_t ENDPOINT_ADDRESS = 2, ATTRIBUTES = 3, PACKET_SIZE = 4, INTERVAL = 6, ENDPOINT_BYTES = 7;
constexpr size_t PORT_COUNT = 2, HUB_CHARACTERISTICS = 3, POWER_DELAY = 5, SHORTEST_HUB = 7;

constexpr uint8_t HID = 3, BOOT = 1, KEYBOARD = 1, MOUSE = 2;
constexpr uint8_t SENDS_TO_HOST = 0x80, ENDPOINT_NUMBER_BITS = 0x0F, TRANSFER_KIND_BITS = 3, INTERRUPT = 3;
constexpr uint16_t PACKET_SIZE_BITS = 0x7FF;
constexpr int SMALLEST_CONTROL_PACKET = 8, LARGEST_EXPONENT = 15;
// A route has four bits for each hub's port.
constexpr int MOST_HUB_PORTS = 15;
constexpr int MILLIS_PER_POWER_STEP = 2;

// Whether both the descriptor, by its own word, and the bytes at hand are that long.
bool is(ByteView bytes, Type type, size_t length) {
    // The size is compared first, so that no header byte is read from a view too short to have it.
    // This relies on a length of at least HEADER_BYTES, which every caller passes.
    return bytes.size() >= length && bytes[LENGTH] >= length && static_cast<Type>(bytes[TYPE]) == type;
}

// Takes the first descriptor off the bytes. One that is cut off, or too short to move on, ends them.
std::optional<ByteView> next_descriptor(ByteView& rest) {
    // A length of 0 would leave the rest as it was, and the loop in configuration() would never
    // end.
    if (rest.empty() || rest[LENGTH] < HEADER_BYTES || rest[LENGTH] > rest.size())
        return std::nullopt;
    const ByteView descriptor = rest.first(rest[LENGTH]);
    rest = rest.subspan(descriptor.size());
    return descriptor;
}

// Leaves the endpoint zeroed; configuration() puts the real one in. Alternate settings give none,
// which also keeps their endpoints from being used.
std::optional<UsbInterface> main_interface(ByteView bytes) {
    if (!is(bytes, Type::INTERFACE, INTERFACE_BYTES) || bytes[ALTERNATE_SETTING] != 0)
        return std::nullopt;
    const bool boot = bytes[INTERFACE_CLASS] == HID && bytes[SUBCLASS] == BOOT;
    UsbInterface interface { .number = bytes[INTERFACE_NUMBER], .kind = UsbInterface::Kind::OTHER };
    if (boot && bytes[PROTOCOL] == KEYBOARD)
        interface.kind = UsbInterface::Kind::BOOT_KEYBOARD;
    if (boot && bytes[PROTOCOL] == MOUSE)
        interface.kind = UsbInterface::Kind::BOOT_MOUSE;
    return interface;
}

// Number 0 is refused: its context is the control endpoint's.
std::optional<UsbEndpoint> interrupt_endpoint(ByteView bytes) {
    if (!is(bytes, Type::ENDPOINT, ENDPOINT_BYTES))
        return std::nullopt;
    const int number = bytes[ENDPOINT_ADDRESS] & ENDPOINT_NUMBER_BITS;
    // Address 0x81 with attributes 3 passes as number 1, whose context index is 3.
    if (number == 0 || !(bytes[ENDPOINT_ADDRESS] & SENDS_TO_HOST) ||
        (bytes[ATTRIBUTES] & TRANSFER_KIND_BITS) != INTERRUPT)
        return std::nullopt;
    return UsbEndpoint{number, Bytes::read_le<uint16_t>(bytes, PACKET_SIZE) & PACKET_SIZE_BITS, bytes[INTERVAL]};
}

// The number alone decides the context index, so two interfaces sharing one would claim the same
// context.
bool is_taken(const UsbEndpoint& endpoint, const std::vector<UsbInterface>& interfaces) {
    return std::ranges::any_of(interfaces,
                               [&](const UsbInterface& other) { return other.endpoint.number == endpoint.number; });
}

} // namespace

// Fast devices give an exponent already. Slow ones give milliseconds, of which 1 to 128 can be had.
int UsbEndpoint::interval_exponent(UsbSpeed speed) const {
    // An interval of 4 gives 3, that is 8 times 125 microseconds or 1 ms. The clamp turns an
    // interval of 0 into 0 instead of -1.
    if (speed >= UsbSpeed::HIGH)
        return std::clamp(interval - 1, 0, LARGEST_EXPONENT);
    // Counts in units of 125 microseconds and rounds down to a power of two, so the device is not
    // polled less often than it asked, up to the limit of 128 ms. 10 ms is 80 units, bit width 7,
    // exponent 6: 8 ms. An interval of 0 gives -1, which the clamp raises to 3.
    const int exponent = static_cast<int>(std::bit_width(interval * 8u)) - 1;
    return std::clamp(exponent, 3, 10);
}

std::optional<int> UsbDescriptors::control_packet_size(ByteView device_head, UsbSpeed speed) {
    if (!is(device_head, Type::DEVICE, DEVICE_HEAD_BYTES))
        return std::nullopt;
    int size = device_head[CONTROL_PACKET_SIZE];
    // Here the byte is an exponent: 9 means 512. One above 15 becomes 0 before it can shift too
    // far, and is then refused as too small.
    if (speed >= UsbSpeed::SUPER)
        size = size <= LARGEST_EXPONENT ? 1 << size : 0;
    return size >= SMALLEST_CONTROL_PACKET ? std::optional(size) : std::nullopt;
}

std::optional<int> UsbDescriptors::device_class(ByteView device) {
    if (!is(device, Type::DEVICE, DEVICE_BYTES))
        return std::nullopt;
    return device[DEVICE_CLASS];
}

std::optional<uint16_t> UsbDescriptors::total_length(ByteView configuration) {
    if (!is(configuration, Type::CONFIGURATION, CONFIGURATION_BYTES))
        return std::nullopt;
    // A total smaller than the descriptor itself is raised to 9, so the next read still covers the
    // header.
    return std::max(Bytes::read_le<uint16_t>(configuration, TOTAL_LENGTH), CONFIGURATION_BYTES);
}

std::optional<UsbConfiguration> UsbDescriptors::configuration(ByteView whole) {
    if (!is(whole, Type::CONFIGURATION, CONFIGURATION_BYTES))
        return std::nullopt;
    UsbConfiguration result{.value = whole[CONFIGURATION_VALUE]};
    std::optional<UsbInterface> lacking_endpoint;
    while (const auto descriptor = next_descriptor(whole)) {
        // Any interface descriptor, even a refused one, replaces the interface that was waiting.
        // Otherwise an endpoint of alternate setting 1 could be credited to the interface before
        // it.
        if (is(*descriptor, Type::INTERFACE, HEADER_BYTES))
            lacking_endpoint = main_interface(*descriptor);
        const auto endpoint = interrupt_endpoint(*descriptor);
        // An interface whose endpoint is already taken goes on waiting for its next one; once
        // served, it ignores the rest.
        if (lacking_endpoint && endpoint && !is_taken(*endpoint, result.interfaces)) {
            result.interfaces.push_back({lacking_endpoint->number, lacking_endpoint->kind, *endpoint});
            lacking_endpoint.reset();
        }
    }
    return result;
}

std::optional<UsbHubDescriptor> UsbDescriptors::hub(ByteView descriptor) {
    if (!is(descriptor, Type::HUB, SHORTEST_HUB))
        return std::nullopt;
    // The think time is bits 5 and 6, so 0x60 gives 3. The division for the power wait rounds
    // down, and the added tick makes up for that.
    return UsbHubDescriptor{.port_count = std::min<int>(descriptor[PORT_COUNT], MOST_HUB_PORTS),
                            .think_time = descriptor[HUB_CHARACTERISTICS] >> 5 & 3,
                            .power_wait = descriptor[POWER_DELAY] * MILLIS_PER_POWER_STEP / MILLIS_PER_TICK + 1};
}
