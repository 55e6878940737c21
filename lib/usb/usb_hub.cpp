#include "lib/usb/usb_hub.h"

#include "lib/base/numbers.h"

namespace {

constexpr uint8_t TO_PORT = UsbRequest::CLASS | UsbRequest::TO_PORT, FROM_PORT = UsbRequest::IN | TO_PORT;
constexpr uint16_t PORT_RESET = 4, PORT_POWER = 8;
// Of connection, enable, suspend, over-current and reset.
constexpr uint16_t CHANGE_FEATURES[] = {16, 17, 18, 19, 20};
constexpr uint32_t CONNECTED = 1 << 0, ENABLED = 1 << 1, LOW_SPEED_DEVICE = 1 << 9, HIGH_SPEED_DEVICE = 1 << 10,
                   CONNECT_CHANGED = 1 << 16, RESET_CHANGED = 1 << 20;
// The most hubs between a root port and a device.
constexpr int DEEPEST = 4;

} // namespace

bool UsbHub::start() {
    const auto hub = UsbDescriptors::hub(device_.descriptor(UsbDescriptors::Type::HUB, UsbDescriptors::HUB_BYTES));
    if (!hub || !device_.configure(std::span(device_.interfaces()).first(1), *hub))
        return false;
    port_count_ = hub->port_count;
    for (int port = 1; port <= port_count_; ++port)
        send_to_port(port, UsbRequest::SET_FEATURE, PORT_POWER);
    if (device_.answers())
        wait_ticks(hub->power_wait);
    for (int port = 1; port <= port_count_ && device_.answers(); ++port)
        port_changed(port);
    return true;
}

// A hub that stops answering is asked nothing more: its owner gives it up with all that hangs from it.
void UsbHub::report(ByteView bytes) {
    for (int port = 1; port <= port_count_ && port / 8 < count_of(bytes) && device_.answers(); ++port)
        if (bytes[port / 8] >> port % 8 & 1)
            port_changed(port);
}

void UsbHub::port_changed(int port) {
    const uint32_t status = port_status(port);
    clear_changes(port);
    if (!device_.answers())
        return;
    if (bus_.port_changed(device_.place().below(port), {(status & CONNECTED) != 0, (status & CONNECT_CHANGED) != 0}))
        plug_in(port);
}

void UsbHub::plug_in(int port) {
    UsbPlace place = device_.place().below(port);
    if (place.depth > DEEPEST)
        return device_.place().log("hubs nested too deep");
    const auto speed = reset_port(port);
    if (!speed)
        return;
    // Below a slower hub, the translator stays the one through which that hub is reached.
    if (device_.speed() == UsbSpeed::HIGH && speed != UsbSpeed::HIGH)
        place.translator = {device_.slot(), port};
    bus_.attach(place, *speed);
}

std::optional<UsbSpeed> UsbHub::reset_port(int port) {
    send_to_port(port, UsbRequest::SET_FEATURE, PORT_RESET);
    // Some hubs enable the port without ever telling of the change, so the last status decides.
    uint32_t status = 0;
    static_cast<void>(wait_until(USB_RESET_TICKS,
                                 [&] { return !device_.answers() || (status = port_status(port)) & RESET_CHANGED; }));
    clear_changes(port);
    if (!(status & ENABLED) || !device_.answers())
        return std::nullopt;
    if (status & LOW_SPEED_DEVICE)
        return UsbSpeed::LOW;
    return status & HIGH_SPEED_DEVICE ? UsbSpeed::HIGH : UsbSpeed::FULL;
}

// A port that cannot be asked counts as empty.
uint32_t UsbHub::port_status(int port) {
    const auto answer =
        device_.control({FROM_PORT, UsbRequest::GET_STATUS, 0, static_cast<uint16_t>(port), sizeof(uint32_t)});
    return answer ? Bytes::read_le<uint32_t>(*answer, 0) : 0;
}

void UsbHub::clear_changes(int port) {
    for (const uint16_t feature : CHANGE_FEATURES)
        send_to_port(port, UsbRequest::CLEAR_FEATURE, feature);
}

void UsbHub::send_to_port(int port, uint8_t request, uint16_t feature) {
    device_.control({TO_PORT, request, feature, static_cast<uint16_t>(port)});
}
