#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lib/base/bytes.h"

// A USB device as its requests and reports show it: a boot keyboard or mouse, or a hub with more of them.
class FakeUsbDevice {
public:
    using Handle = std::shared_ptr<FakeUsbDevice>;
    // The fields of a setup packet: type, request, value, index and length.
    using Request = std::array<int, 5>;

    enum Speed { FULL = 1, LOW, HIGH, SUPER };
    enum Protocol : uint8_t { NONE, KEYBOARD, MOUSE };

    // A socket, of a hub or of the controller.
    struct Port {
        Handle device;
        bool powered = false, enabled = false, connect_changed = false, reset_done = false;

        void plug(Handle new_device);
        void reset();
    };

    // Interface n has the endpoint 0x81 + n.
    static Handle input(Speed speed, const std::vector<Protocol>& interfaces);
    static Handle hub(Speed speed, int port_count);

    // Whether it hears the request without a word, as it does once it has answered all it was to answer.
    bool ignores(const Request& request);
    // None is a stall.
    std::optional<ByteVector> answer(const Request& request);
    // Of a hub, which then reports the change. No device empties the port.
    void plug(int port, Handle device);

    Speed speed = FULL;
    ByteVector device_descriptor, configuration;
    std::vector<Port> ports;
    // What waits to be sent, by endpoint number. An empty report is a transfer that fails.
    std::array<std::deque<ByteVector>, 16> reports;
    std::vector<Request> heard;
    std::optional<int> refused_request;
    // It answers this one only when the next request comes.
    std::optional<int> slow_request;
    // The requests that it answers before it falls silent, and what happens then, once.
    std::optional<int> answers_left;
    std::function<void()> on_falling_silent;
    // The controller's picture of it, as words: the slot context, then each endpoint's.
    std::array<std::array<uint32_t, 8>, 32> contexts{};
    int slot = 0;

private:
    std::optional<ByteVector> answer_about_port(int request, int feature, Port& port);
};
