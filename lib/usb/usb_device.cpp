/*
 * Takes a freshly reset device through addressing and descriptor reading, and later configures it
 * with its pipes. The steps in set_up() build on each other: requests need the address, and longer
 * answers need the right packet size. Requests to the device go through control(), which notes
 * silence in silent_ so that later ones end at once. The one input context serves every controller
 * command in turn, and is cleared before it is filled again.
 */
#include "lib/usb/usb_device.h"

#include <algorithm>

namespace {

using UsbDescriptors::Type;

// What the control endpoint is taken to carry until the device has told.
int first_packet_size(UsbSpeed speed) {
    if (speed >= UsbSpeed::SUPER)
        return 512;
    return speed == UsbSpeed::LOW ? 8 : 64;
}

} // namespace

std::unique_ptr<UsbDevice> UsbDevice::set_up(const UsbPlace& place, UsbSpeed speed, UsbMemory& memory) {
    auto input = memory.page(), output = memory.page(), ring = memory.page();
    // The slot is asked for last, so a lack of memory leaves no slot to give back.
    const auto slot = input && output && ring ? place.controller->enable_slot() : std::nullopt;
    if (!slot)
        return nullptr;
    // From here the device owns the slot, and returning early gives it back through the
    // destructor.
    std::unique_ptr<UsbDevice> device(
        new UsbDevice(place, speed, *slot, memory, {std::move(*input), std::move(*output), std::move(*ring)}));
    if (!device->take_address() || !device->learn_packet_size() || !device->read_descriptors())
        return nullptr;
    return device;
}

UsbDevice::UsbDevice(const UsbPlace& place, UsbSpeed speed, int slot, UsbMemory& memory, Pages pages)
    : place_(place),
      speed_(speed),
      slot_(slot),
      memory_(memory),
      input_(std::move(pages.input), place.controller->context_bytes()),
      output_(std::move(pages.output)),
      control_ring_(std::move(pages.control_ring)) {}

UsbDevice::~UsbDevice() {
    // This runs before the members are destroyed, so the slot is given up before any page returns
    // to the pool.
    controller().disable_slot(slot_);
}

UsbDevice::Reach UsbDevice::reach() const {
    if (!controller().ports().connected(place_.root_port))
        return Reach::UNPLUGGED;
    return silent_ ? Reach::SILENT : Reach::ANSWERS;
}

std::optional<ByteView> UsbDevice::control(const UsbRequest& request) {
    using Kind = Xhci::ControlEnd::Kind;
    if (!answers())
        return std::nullopt;
    const auto [kind, answer] = controller().control(slot_, control_ring_, request);
    // A refusal is not silence: the device can still be asked something else.
    silent_ = kind == Kind::SILENT;
    return kind == Kind::ANSWERED ? std::optional(answer) : std::nullopt;
}

ByteView UsbDevice::descriptor(Type type, uint16_t length) {
    const uint8_t request_type = type == Type::HUB ? UsbRequest::IN | UsbRequest::CLASS : UsbRequest::IN;
    // The type goes in the high byte and index 0 in the low one, so DEVICE gives 0x0100.
    const uint16_t first_of_type = static_cast<uint16_t>(type) << 8;
    return control({request_type, UsbRequest::GET_DESCRIPTOR, first_of_type, 0, length}).value_or(ByteView());
}

bool UsbDevice::take_address() {
    input_.add_control_endpoint(first_packet_size(speed_), control_ring_);
    input_.add_slot(place_, speed_);
    if (!controller().addressed(slot_, output_->address(), input_.address()))
        return false;
    wait_ticks(USB_RECOVERY_TICKS);
    return true;
}

bool UsbDevice::learn_packet_size() {
    const ByteView head = descriptor(Type::DEVICE, UsbDescriptors::DEVICE_HEAD_BYTES);
    const auto size = UsbDescriptors::control_packet_size(head, speed_);
    // No command is needed when the guess was right. A missing size fails the set-up.
    if (!size || size == first_packet_size(speed_))
        return size.has_value();
    input_.clear();
    input_.add_control_endpoint(*size, control_ring_);
    return controller().context_evaluated(slot_, input_.address());
}

bool UsbDevice::read_descriptors() {
    const auto device_class = UsbDescriptors::device_class(descriptor(Type::DEVICE, UsbDescriptors::DEVICE_BYTES));
    if (!device_class)
        return false;
    const auto total =
        UsbDescriptors::total_length(descriptor(Type::CONFIGURATION, UsbDescriptors::CONFIGURATION_BYTES));
    if (!total)
        return false;
    // The second read fetches the interfaces and endpoints too, but no more than the buffer holds.
    // A descriptor cut off there ends the walk in configuration().
    auto first = UsbDescriptors::configuration(descriptor(Type::CONFIGURATION, std::min(*total, Xhci::BUFFER_BYTES)));
    if (!first)
        return false;
    device_class_ = *device_class;
    configuration_ = std::move(*first);
    return true;
}

bool UsbDevice::open_pipe(const UsbInterface& interface) {
    auto ring = memory_.page(), buffer = memory_.page();
    if (!ring || !buffer)
        return false;
    // Being in a list, a pipe stays where it is when others are added, so references to it remain
    // good.
    const UsbPipe& pipe = pipes_.emplace_back(place_, slot_, interface, TrbRing(std::move(*ring)), std::move(*buffer));
    input_.add_interrupt_endpoint(interface.endpoint, speed_, pipe.ring());
    return true;
}

bool UsbDevice::configure(std::span<const UsbInterface> interfaces, const UsbHubDescriptor& hub) {
    input_.clear();
    if (!std::ranges::all_of(interfaces, [&](const UsbInterface& interface) { return open_pipe(interface); }))
        return false;
    input_.add_slot(place_, speed_, hub);
    // The controller must accept the endpoints before the device is told to switch on; if it
    // refuses, the request is not sent. An empty answer still counts as success.
    return controller().endpoints_configured(slot_, input_.address()) &&
           control({.request = UsbRequest::SET_CONFIGURATION, .value = configuration_.value});
}
