/*
 * Answers control requests from descriptors built up front, and keeps the port state of hubs. A
 * caller asks ignores() first and calls answer() if that is false; whichever handles the request
 * records it in heard. Reports wait in their queues until the controller takes them.
 */
#include "tests/support/usb/fake_usb_device.h"

#include <utility>

namespace {

FakeUsbDevice::Handle make(FakeUsbDevice::Speed speed, uint8_t device_class, uint8_t interface_class,
                           const std::vector<FakeUsbDevice::Protocol>& protocols) {
    // Indexed by Speed, which starts at 1. The SUPER entry is an exponent: 2 to the 9th is 512
    // bytes.
    constexpr uint8_t PACKET_SIZES[] = {0, 8, 8, 64, 9};
    auto device = std::make_shared<FakeUsbDevice>();
    device->speed = speed;
    device->device_descriptor = {18, 1, 0, 2, device_class, 0, 0, PACKET_SIZES[speed], 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ByteVector& bytes = device->configuration = {9, 2, 0, 0, 1, 7, 0, 0x80, 50};
    for (uint8_t number = 0; const uint8_t protocol : protocols) {
        bytes.insert(bytes.end(), {9, 4, number, 0, 1, interface_class, 1, protocol, 0});
        bytes.insert(bytes.end(), {7, 5, static_cast<uint8_t>(0x81 + number++), 3, 8, 0, 10});
    }
    // Each interface adds 16 bytes, so two make 9 + 2 * 16 = 41. This is the low byte of the
    // total, enough for 15 interfaces (249).
    bytes[2] = bytes.size();
    return device;
}

} // namespace

void FakeUsbDevice::Port::plug(Handle new_device) {
    device = std::move(new_device);
    // A SUPER device is enabled at once; the others wait for reset().
    enabled = device && device->speed == SUPER;
    connect_changed = true;
}

void FakeUsbDevice::Port::reset() {
    enabled = powered && device;
    reset_done = true;
}

FakeUsbDevice::Handle FakeUsbDevice::input(Speed speed, const std::vector<Protocol>& interfaces) {
    return make(speed, 0, 3, interfaces);
}

FakeUsbDevice::Handle FakeUsbDevice::hub(Speed speed, int port_count) {
    const Handle hub = make(speed, 9, 9, {NONE});
    hub->ports.resize(port_count);
    return hub;
}

void FakeUsbDevice::plug(int port, Handle device) {
    ports.at(port - 1).plug(std::move(device));
    // Bit n stands for port n: port 3 gives {8, 0} and port 9 gives {0, 2}.
    if (ports[port - 1].powered)
        reports[1].push_back({static_cast<uint8_t>(1 << port), static_cast<uint8_t>(1 << port >> 8)});
}

bool FakeUsbDevice::ignores(const Request& request) {
    // With 2 left, two requests pass and those from the third on are ignored.
    if (!answers_left || (*answers_left)-- > 0)
        return false;
    heard.push_back(request);
    // The callback is cleared before it runs, so a request made from inside it cannot start it
    // again.
    if (on_falling_silent)
        std::exchange(on_falling_silent, nullptr)();
    return true;
}

std::optional<ByteVector> FakeUsbDevice::answer(const Request& request) {
    heard.push_back(request);
    const auto [type, code, value, index, length] = request;
    if (code == refused_request)
        return std::nullopt;
    if (type == 0x80 && code == 6)
        return value == 0x100 ? device_descriptor : configuration;
    if (type == 0xA0 && value == 0x2900)
        return ByteVector{9, 0x29, static_cast<uint8_t>(ports.size()), 0x60, 0, 50, 0, 0, 0xFF};
    // Without the direction bit, 0x23 (set or clear) and 0xA3 (read) look the same.
    if ((type & 0x7F) == 0x23)
        return answer_about_port(code, value, ports.at(index - 1));
    return ByteVector();
}

std::optional<ByteVector> FakeUsbDevice::answer_about_port(int request, int feature, Port& port) {
    if (request == 3 && feature == 8)
        port.powered = true;
    if (request == 3 && feature == 4)
        port.reset();
    if (request == 1 && feature == 16)
        port.connect_changed = false;
    if (request == 1 && feature == 20)
        port.reset_done = false;
    const bool connected = port.powered && port.device;
    const int port_speed = connected ? port.device->speed : 0;
    // A LOW device in a powered port reads 0x10201 once plugged, and 0x110203 after its reset.
    ByteVector status(4);
    Bytes::write_le<uint32_t>(status, 0,
                              connected | port.enabled << 1 | (port_speed == LOW) << 9 | (port_speed == HIGH) << 10 |
                                  port.connect_changed << 16 | port.reset_done << 20);
    return status;
}
