/*
 * Runs the DHCP exchange as a small state machine driven by advance(), which handles waiting
 * datagrams first and then lets the retry timer decide whether to send or give up. While offer_ is
 * empty, DISCOVER goes out and an OFFER is awaited; once it is set, ASK goes out and a CONFIRM
 * from the same server configures the network and finishes the operation.
 */
#include "lib/net/dhcp_client.h"

#include "lib/net/network.h"
#include "lib/net/wire/net_bytes.h"
#include "lib/platform/serial.h"

namespace {

using Code = DhcpMessage::Code;
using Kind = DhcpMessage::Kind;

// Being odd, this factor maps different 32-bit tick counts to different transaction numbers, even
// after the product wraps.
constexpr uint32_t GOLDEN_RATIO = 2654435761;
constexpr IpAddress USUAL_NETMASK = 0xFFFFFF00;

// An option's one byte or its first address. Of two options with the same code, the later one counts.
std::optional<uint32_t> value_of(const DhcpMessage& message, Code code) {
    std::optional<uint32_t> value;
    for (const DhcpMessage::Option& option : message.options) {
        // Data of zero, two or three bytes fits neither case and leaves an earlier value standing.
        if (option.code == code && option.data.size() == 1)
            value = option.data[0];
        else if (option.code == code && option.data.size() >= sizeof(IpAddress))
            value = NetBytes::u32(option.data, 0);
    }
    return value;
}

// A message without a usable KIND option matches no kind, since an empty optional never equals a
// number.
bool is(Kind kind, const DhcpMessage& message) {
    return value_of(message, Code::KIND) == static_cast<uint32_t>(kind);
}

template <typename... Enums>
ByteVector bytes_of(Enums... values) {
    return {static_cast<uint8_t>(values)...};
}

} // namespace

DhcpClient::DhcpClient(Network& network)
    : NetOperation(network),
      socket_(network.open_udp(DhcpMessage::CLIENT_PORT)),
      transaction_(static_cast<uint32_t>(Port::ticks()) * GOLDEN_RATIO) {
    socket_->keep_only([this](const UdpDatagram& datagram) { return could_answer(datagram); });
}

void DhcpClient::advance() {
    // A confirmation finishes the operation inside this loop, so done() is checked before each
    // further datagram is taken.
    while (socket_->waiting() && !done())
        handle(*socket_->take());
    if (done())
        return;
    const auto verdict = retries_.check();
    if (verdict == RetryTimer::Verdict::SEND) {
        send_message();
    } else if (verdict == RetryTimer::Verdict::GIVE_UP) {
        give_up("no DHCP server answered");
        Serial::log("net: {}", error());
    }
}

void DhcpClient::send_message() {
    DhcpMessage message{
        .transaction = transaction_, .flags = DhcpMessage::BROADCAST_ANSWER, .client_mac = network_.mac()};
    message.options.push_back({Code::KIND, bytes_of(offer_ ? Kind::ASK : Kind::DISCOVER)});
    if (offer_) {
        message.add(Code::WANTED_ADDRESS, offer_->address);
        message.add(Code::SERVER, offer_->server);
    }
    message.options.push_back({Code::WANTED_OPTIONS, bytes_of(Code::NETMASK, Code::GATEWAY, Code::DNS)});
    socket_->send_to(IPv4::BROADCAST, DhcpMessage::SERVER_PORT, message.encode());
}

// A reply to this client's transaction that offers an address.
bool DhcpClient::could_answer(const UdpDatagram& datagram) const {
    const auto message = DhcpMessage::parse(datagram.payload);
    return message && message->operation == DhcpMessage::REPLY && message->transaction == transaction_ &&
           message->magic == DhcpMessage::MAGIC && message->your_address != IPv4::NONE;
}

void DhcpClient::handle(const UdpDatagram& datagram) {
    if (!could_answer(datagram))
        return;
    const DhcpMessage message = *DhcpMessage::parse(datagram.payload);
    // A server that does not name itself is known by the address its datagram came from.
    const IpAddress server = value_of(message, Code::SERVER).value_or(datagram.source);
    if (!offer_ && is(Kind::OFFER, message)) {
        offer_ = {message.your_address, server};
        // The request gets a full set of tries of its own, however many the discovery used up.
        retries_.begin_again();
    } else if (offer_ && server == offer_->server && is(Kind::CONFIRM, message)) {
        take_confirmation(message);
    }
}

void DhcpClient::take_confirmation(const DhcpMessage& message) {
    const IpAddress gateway = value_of(message, Code::GATEWAY).value_or(offer_->server);
    network_.configure({.address = message.your_address,
                        .netmask = value_of(message, Code::NETMASK).value_or(USUAL_NETMASK),
                        .gateway = gateway,
                        .dns_server = value_of(message, Code::DNS).value_or(gateway)});
    Serial::log("net: address {}, gateway {}, DNS {}", IPv4::text(network_.address()), IPv4::text(gateway),
                IPv4::text(network_.dns_server()));
    finish();
}
