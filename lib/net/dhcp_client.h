#pragma once

#include <memory>

#include "lib/net/net_operation.h"
#include "lib/net/retry_timer.h"
#include "lib/net/udp_socket.h"
#include "lib/net/wire/dhcp_message.h"

// Gets the network its address: takes the first offer, asks for it, and never renews it. It reports on the serial log.
// Its socket keeps only replies to its own transaction, so that strangers' datagrams cannot crowd the server's out.
class DhcpClient : public NetOperation {
public:
    static constexpr int TRIES = 4;
    static constexpr Ticks RETRY_TICKS = 150;

    explicit DhcpClient(Network& network);

private:
    struct Offer {
        IpAddress address, server;
    };

    void advance() override;
    void release() override { socket_->close(); }

    void send_message();
    bool could_answer(const UdpDatagram& datagram) const;
    void handle(const UdpDatagram& datagram);
    void take_confirmation(const DhcpMessage& message);

    std::shared_ptr<UdpSocket> socket_;
    uint32_t transaction_;
    std::optional<Offer> offer_;
    RetryTimer retries_{TRIES, RETRY_TICKS};
};
