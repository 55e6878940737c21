#pragma once

#include <memory>

#include "lib/net/net_operation.h"
#include "lib/net/retry_timer.h"
#include "lib/net/udp_socket.h"

// Finds a host's address by asking the network's DNS server. For a dotted address, a name that was found before and a
// name that cannot be asked about, it is done as soon as it is made, with no port drawn and no socket opened, so that
// a fetch of an address works even while the program may open no socket. Its port and identifier are drawn at random,
// and only an answer from the server asked, to that port, with that identifier and question counts, so that a stranger
// who cannot see the question cannot answer it. Its socket keeps nothing else, nor an answer that is cut short or
// cannot be read whole, so that neither strangers nor such answers can crowd the true one out.
class DnsLookup : public NetOperation {
public:
    static constexpr int TRIES = 3;
    static constexpr Ticks RETRY_TICKS = 200;

    DnsLookup(Network& network, std::string name);

    const std::string& name() const { return name_; }
    std::optional<IpAddress> address() const { return address_; }

private:
    void advance() override;
    void release() override;

    bool could_answer(const UdpDatagram& datagram) const;
    void handle(const UdpDatagram& datagram);
    void found(IpAddress address);

    std::string name_;
    std::optional<IpAddress> address_;
    std::shared_ptr<UdpSocket> socket_; // only while it has a question to ask
    uint16_t identifier_;
    std::optional<ByteVector> question_;
    std::optional<IpAddress> asked_; // the server that the question went to last
    RetryTimer retries_{TRIES, RETRY_TICKS};
};
