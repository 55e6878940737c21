#pragma once

#include <functional>
#include <vector>

#include "lib/base/bytes.h"
#include "lib/net/asker.h"
#include "lib/net/program_keeping.h"
#include "lib/net/wire/addresses.h"

class Network;

// What arrived for a UDP port, and from whom.
struct UdpDatagram {
    IpAddress source;
    uint16_t source_port;
    ByteVector payload;

    bool comes_from(IpAddress address, uint16_t port) const { return source == address && source_port == port; }
};

// A local UDP port with a short queue of datagrams, which works for whom opened it. Network::open_udp() makes one. What
// a program's sockets cost and keep is bounded together, so that neither the program nor a stranger who fills them can
// take the memory through many of them. A socket's floor is its own cost and the first datagram in its queue, as far
// as its program's floor reaches: what strangers send to other programs' sockets can neither refuse a program its
// socket nor keep its answer out.
class UdpSocket {
public:
    static constexpr size_t KEPT_DATAGRAMS = 16;
    // What an open socket costs while its queue is empty: itself, its place in the network's map and what the
    // allocator keeps of each (some 250 bytes), with room to spare.
    static constexpr size_t SOCKET_COST = 512;
    // What a datagram kept costs beside its payload: its place in the queue and its own.
    static constexpr size_t DATAGRAM_COST = 64;
    using Filter = std::function<bool(const UdpDatagram& datagram)>;

    // A program's socket is refused (IOError) when its cost does not fit in what its program's sockets may keep.
    UdpSocket(Network& network, uint16_t port, const Asker& asker = {});
    UdpSocket(const UdpSocket&) = delete;
    ~UdpSocket();

    Network& network() const { return network_; }
    uint16_t port() const { return port_; }
    const Asker& asker() const { return asker_; }
    // What arrives, and closing, are for its asker alone while it lives (IOError for another program).
    bool waiting() const;

    // IOError once it is closed, or its program has ended.
    void send_to(IpAddress destination, uint16_t destination_port, ByteView payload);
    // From now on only what the filter wants is queued, so that strangers cannot crowd out what is awaited.
    void keep_only(Filter wanted) { wanted_ = std::move(wanted); }
    // A full queue drops it, and so does the filter if it does not want it, or the bound of its program's sockets
    // (only the program's own, into an empty queue).
    void deliver(UdpDatagram datagram);
    std::optional<UdpDatagram> take();
    // Nothing more arrives, what has is dropped, and it sends nothing from now on.
    void close();
    // The same, where its port is closed through the network.
    void left_port() {
        closed_ = true;
        drop_received();
    }
    // What it kept is dropped and its cost given back, as when it is closed through the network or its program ends.
    void drop_received();
    // Its program has ended: it has left its port, and what it kept is given back. It sends nothing from now on, for
    // whoever calls it (IOError).
    void end() { drop_received(); }

private:
    Network& network_;
    uint16_t port_;
    Asker asker_;
    std::shared_ptr<ProgramKeeping> keeping_;
    bool costs_ = false, closed_ = false;
    // Oldest first. Empty, it holds no memory, so an open socket costs only itself.
    std::vector<UdpDatagram> received_;
    Filter wanted_;
};
