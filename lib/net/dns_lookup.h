#pragma once

#include <memory>

#include "lib/net/net_operation.h"
#include "lib/net/retry_timer.h"
#include "lib/net/udp_socket.h"

// Finds a host's address by asking the network's DNS server. For a dotted address, a name that was found before and a
// name that cannot be asked about, it is done as soon as it is made.
class DnsLookup : public NetOperation {
public:
    static constexpr int TRIES = 3;
    static constexpr Ticks RETRY_TICKS = 200;

    DnsLookup(Network& network, std::string name);

    const std::string& name() const { return name_; }
    std::optional<IpAddress> address() const { return address_; }

private:
    void advance() override;
    void release() override { socket_->close(); }

    void handle(const UdpDatagram& datagram);
    void found(IpAddress address);

    std::string name_;
    std::optional<IpAddress> address_;
    std::shared_ptr<UdpSocket> socket_;
    uint16_t identifier_;
    std::optional<ByteVector> question_;
    RetryTimer retries_{TRIES, RETRY_TICKS};
};
