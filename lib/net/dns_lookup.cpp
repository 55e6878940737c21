#include "lib/net/dns_lookup.h"

#include "lib/net/network.h"
#include "lib/net/wire/dns_message.h"
#include "lib/platform/randomness.h"

DnsLookup::DnsLookup(Network& network, std::string name)
    : NetOperation(network),
      name_(std::move(name)),
      identifier_(Randomness::number<uint16_t>()),
      question_(DnsMessage::question(identifier_, name_)) {
    if (const auto dotted = IPv4::parse(name_))
        found(*dotted);
    else if (network.names().contains(name_))
        found(network.names().at(name_));
    else if (!question_)
        give_up("not a host name: " + name_);
    else {
        socket_ = network.open_udp(network.next_port());
        socket_->keep_only([this](const UdpDatagram& datagram) { return could_answer(datagram); });
    }
}

void DnsLookup::release() {
    if (socket_)
        socket_->close();
}

void DnsLookup::advance() {
    if (!network_.up())
        return give_up("the network has no address yet");
    while (socket_->waiting() && !done())
        handle(*socket_->take());
    if (done())
        return;
    const auto verdict = retries_.check();
    if (verdict == RetryTimer::Verdict::SEND) {
        asked_ = network_.dns_server();
        socket_->send_to(*asked_, DnsMessage::PORT, *question_);
    } else if (verdict == RetryTimer::Verdict::GIVE_UP)
        give_up("the DNS server did not answer about " + name_);
}

// Its records must all be read to their ends, unless the server said that they do not all fit, so that answers cut
// short or unreadable cannot fill the queue ahead of the true one.
bool DnsLookup::could_answer(const UdpDatagram& datagram) const {
    const auto message = DnsMessage::parse(datagram.payload);
    return asked_ && question_ && datagram.comes_from(*asked_, DnsMessage::PORT) && message && message->is_answer() &&
           message->identifier == identifier_ && message->asks_as(*DnsMessage::parse(*question_)) &&
           (message->answers().size() == message->answer_count || message->truncated());
}

// A truncated answer may still hold an address in the records that fit; without one there is no asking again by UDP.
void DnsLookup::handle(const UdpDatagram& datagram) {
    if (!could_answer(datagram))
        return;
    const DnsMessage message = *DnsMessage::parse(datagram.payload);
    if (message.error() == DnsMessage::NO_SUCH_NAME)
        return give_up("there is no " + name_);
    if (message.error() != 0)
        return give_up(fmt::format("the DNS server refused (error {})", message.error()));
    const IpAddress address = message.address_asked_for().value_or(IPv4::NONE);
    if (address == IPv4::NONE && message.truncated())
        return give_up("the answer about " + name_ + " was too long for UDP");
    if (address == IPv4::NONE)
        return give_up(name_ + " has no IPv4 address");
    network_.names()[name_] = address;
    found(address);
}

void DnsLookup::found(IpAddress address) {
    address_ = address;
    say(fmt::format("{} has the address {}", name_, IPv4::text(address)));
    finish();
}
