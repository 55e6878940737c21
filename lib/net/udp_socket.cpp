#include "lib/net/udp_socket.h"

#include "lib/net/network.h"

void UdpSocket::send_to(IpAddress destination, uint16_t destination_port, ByteView payload) {
    network_.refuse_unless_reachable(asker_, port_);
    network_.send_udp(port_, destination, destination_port, payload);
}

bool UdpSocket::waiting() const {
    network_.refuse_unless_reachable(asker_, port_);
    return !received_.empty();
}

void UdpSocket::deliver(UdpDatagram datagram) {
    if (received_.size() < KEPT_DATAGRAMS && (!wanted_ || wanted_(datagram)))
        received_.push_back(std::move(datagram));
}

std::optional<UdpDatagram> UdpSocket::take() {
    network_.refuse_unless_reachable(asker_, port_);
    if (received_.empty())
        return std::nullopt;
    UdpDatagram oldest = std::move(received_.front());
    received_.pop_front();
    return oldest;
}

// The port may have gone to another socket since.
void UdpSocket::close() {
    network_.refuse_unless_reachable(asker_, port_);
    if (network_.udp_socket(port_).get() == this)
        network_.close_udp(port_);
}
