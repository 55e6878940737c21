#include "lib/net/udp_socket.h"

#include "lib/net/network.h"

namespace {

size_t cost_of(const UdpDatagram& datagram) {
    return datagram.payload.size() + UdpSocket::DATAGRAM_COST;
}

} // namespace

UdpSocket::UdpSocket(Network& network, uint16_t port, const Asker& asker)
    : network_(network), port_(port), asker_(asker), keeping_(network.keeping_of(asker)) {
    if (!keeping_)
        return;
    if (!keeping_->datagrams.keep_cost(SOCKET_COST))
        throw Error("IOError", fmt::format("this program's sockets keep all {} bytes that one program's may; closing "
                                           "a socket gives back what it keeps",
                                           Network::DATAGRAM_BYTES_OF_A_PROGRAM));
    costs_ = true;
    // A constructor that fails runs no destructor.
    try {
        network_.enter(*this);
    } catch (...) {
        keeping_->datagrams.give_back_cost(SOCKET_COST);
        throw;
    }
}

UdpSocket::~UdpSocket() {
    network_.leave(*this);
    drop_received();
}

void UdpSocket::send_to(IpAddress destination, uint16_t destination_port, ByteView payload) {
    asker_.refuse_if_ended();
    network_.refuse_unless_reachable(asker_, port_);
    if (closed_)
        throw Error("IOError", "the socket is closed");
    network_.send_udp(port_, destination, destination_port, payload);
}

bool UdpSocket::waiting() const {
    network_.refuse_unless_reachable(asker_, port_);
    return !received_.empty();
}

void UdpSocket::deliver(UdpDatagram datagram) {
    if (received_.size() >= KEPT_DATAGRAMS || (wanted_ && !wanted_(datagram)))
        return;
    if (keeping_ && !(received_.empty() ? keeping_->datagrams.keep_on_floor(cost_of(datagram))
                                        : keeping_->datagrams.keep(cost_of(datagram))))
        return;
    received_.push_back(std::move(datagram));
}

std::optional<UdpDatagram> UdpSocket::take() {
    network_.refuse_unless_reachable(asker_, port_);
    if (received_.empty())
        return std::nullopt;
    UdpDatagram oldest = std::move(received_.front());
    received_.erase(received_.begin());
    if (keeping_)
        keeping_->datagrams.give_back(cost_of(oldest));
    return oldest;
}

// The port may have gone to another socket since.
void UdpSocket::close() {
    network_.refuse_unless_reachable(asker_, port_);
    if (network_.udp_socket(port_).get() == this)
        network_.close_udp(port_);
    left_port();
}

void UdpSocket::drop_received() {
    if (keeping_) {
        for (const UdpDatagram& datagram : received_)
            keeping_->datagrams.give_back(cost_of(datagram));
        if (std::exchange(costs_, false))
            keeping_->datagrams.give_back_cost(SOCKET_COST);
    }
    std::vector<UdpDatagram>().swap(received_);
}
