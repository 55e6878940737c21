#pragma once

#include <deque>
#include <functional>

#include "lib/base/bytes.h"
#include "lib/net/wire/addresses.h"

class Network;

// What arrived for a UDP port, and from whom.
struct UdpDatagram {
    IpAddress source;
    uint16_t source_port;
    ByteVector payload;

    bool comes_from(IpAddress address, uint16_t port) const { return source == address && source_port == port; }
};

// A local UDP port with a short queue of datagrams. Network::open_udp() makes one.
class UdpSocket {
public:
    static constexpr size_t KEPT_DATAGRAMS = 16;
    using Filter = std::function<bool(const UdpDatagram& datagram)>;

    UdpSocket(Network& network, uint16_t port) : network_(network), port_(port) {}

    uint16_t port() const { return port_; }
    bool waiting() const { return !received_.empty(); }

    void send_to(IpAddress destination, uint16_t destination_port, ByteView payload);
    // From now on only what the filter wants is queued, so that strangers cannot crowd out what is awaited.
    void keep_only(Filter wanted) { wanted_ = std::move(wanted); }
    // A full queue drops it, and so does the filter if it does not want it.
    void deliver(UdpDatagram datagram);
    std::optional<UdpDatagram> take();
    // Nothing more arrives, but what has can still be taken.
    void close();

private:
    Network& network_;
    uint16_t port_;
    std::deque<UdpDatagram> received_;
    Filter wanted_;
};
