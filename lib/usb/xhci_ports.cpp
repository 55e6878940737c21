/*
 * Powers, resets and watches the root ports, each through one status register. That register mixes
 * state, switches and change bits that a written 1 clears, so writes start from neutral(). The
 * constructor finds out which ports are USB 3, and reset() goes by that.
 */
#include "lib/usb/xhci_ports.h"

namespace {

constexpr Register32 PORT_STATUS{0};
constexpr uint32_t CONNECTED = 1 << 0, ENABLED = 1 << 1, PORT_RESET = 1 << 4, POWERED = 1 << 9,
                   LINK_STATE_WRITE = 1 << 16, CONNECT_CHANGED = 1 << 17, RESET_DONE = 1 << 21, CHANGE_BITS = 0xFE0000;
constexpr int SPEED_SHIFT = 10;
constexpr Ticks POWER_TICKS = 10;

// The supported protocol capability.
constexpr Register32 REVISION{0}, PORT_RANGE{8};

// The value that changes nothing when written back. A 1 in these bits would disable the port, reset it or lose a
// change.
uint32_t neutral(uint32_t status) {
    // A connected, enabled and powered port with a connect change reads 0x20203 and is written
    // back as 0x201.
    return status & ~(ENABLED | PORT_RESET | LINK_STATE_WRITE | CHANGE_BITS);
}

void switch_on(Registers port, uint32_t bit) {
    port.put(PORT_STATUS, neutral(port.get(PORT_STATUS)) | bit);
}

uint32_t acknowledge(Registers port) {
    const uint32_t status = port.get(PORT_STATUS);
    // Only changes seen in this read are cleared; one that arrives before the write is kept for
    // the next look.
    port.put(PORT_STATUS, neutral(status) | (status & CHANGE_BITS));
    return status;
}

// Whether the bit came does not matter: the status afterwards decides.
void await(Registers port, uint32_t bit) {
    static_cast<void>(wait_until(USB_RESET_TICKS, [&] { return port.get(PORT_STATUS) & bit; }));
}

} // namespace

XhciPorts::XhciPorts(const XhciLayout& layout) {
    for (int port = 1; port <= layout.port_count; ++port)
        ports_.push_back({layout.port(port)});
    for (const Registers& protocol : layout.extended_capabilities(XhciLayout::Capability::SUPPORTED_PROTOCOL)) {
        // The top byte is the major revision.
        if (protocol.get(REVISION) >> 24 != 3)
            continue;
        const uint32_t range = protocol.get(PORT_RANGE);
        // A range of 0x0405 covers four ports from 5, so 5 to 8. Numbers that the controller does
        // not have are passed over.
        const uint8_t first = range, covered = range >> 8;
        for (int port = first; port < first + covered; ++port)
            if (has(port))
                ports_[port - 1].usb3 = true;
    }
}

void XhciPorts::power() const {
    bool any = false;
    for (const RootPort& port : ports_)
        if (!(port.registers.get(PORT_STATUS) & POWERED)) {
            switch_on(port.registers, POWERED);
            any = true;
        }
    // One wait serves for all the ports switched on above.
    if (any)
        wait_ticks(POWER_TICKS);
}

bool XhciPorts::connected(int port) const {
    return ports_.at(port - 1).registers.get(PORT_STATUS) & CONNECTED;
}

UsbPortStatus XhciPorts::take_status(int port) const {
    const uint32_t status = acknowledge(ports_.at(port - 1).registers);
    return {.connected = (status & CONNECTED) != 0, .connect_changed = (status & CONNECT_CHANGED) != 0};
}

std::optional<UsbSpeed> XhciPorts::reset(int port) const {
    const auto& [registers, usb3] = ports_.at(port - 1);
    // A USB 3 port enables itself.
    if (!usb3) {
        switch_on(registers, PORT_RESET);
        await(registers, RESET_DONE);
    }
    await(registers, ENABLED);
    // This also clears RESET_DONE, or the next reset would find the old bit and not wait for its
    // own.
    const uint32_t status = acknowledge(registers), speed = status >> SPEED_SHIFT & 0xF;
    if (!(status & ENABLED) || speed == 0)
        return std::nullopt;
    // Speeds above SUPER pass through as they are, which the enum's fixed type allows.
    return static_cast<UsbSpeed>(speed);
}
