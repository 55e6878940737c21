/*
 * Plays the network card and everybody at the other end of the cable for a network stack under
 * test. What the stack sends comes through the card to transmitted(), which keeps it for the test
 * and may answer as an ARP peer, a pinged host, a name server or a web server. Answers only join
 * the `incoming` queue, and reach the stack as it polls the card. Time passes in run(), one tick
 * of the machine and one poll after another.
 */
#include "tests/support/lan/fake_lan.h"

#include "lib/base/scope_exit.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/wire/dhcp_message.h"
#include "lib/net/wire/dns_message.h"
#include "tests/support/machine/fake_machine.h"

namespace {

// The message is encoded with the packet's header at hand, because the checksums of UDP and TCP
// cover its addresses.
template <typename Message>
ByteVector carry(const Ipv4Packet& ip, const Message& message) {
    return FakeLan::frame(ip, message.encode(ip));
}

// Swaps the ports and answers from the address that was asked, so the reply seems to come from
// whichever server the stack chose.
ByteVector reply_to(const FakeLan::Sent& question, ByteView payload) {
    const UdpPacket udp = question.udp();
    return FakeLan::frame(question.ip().destination, UdpPacket{udp.destination_port, udp.source_port, 0, 0, payload});
}

} // namespace

class FakeLan::Card : public NetworkCard {
public:
    explicit Card(FakeLan& lan) : lan_(lan) { mac_ = OUR_MAC; }

    std::string_view name() const override { return "fake"; }
    bool present() const override { return true; }

    // As a card does, it shows each frame where it keeps it. What the stack sends meanwhile joins the back.
    using NetworkCard::receive;
    bool receive(FrameTaker& taker) override {
        if (lan_.incoming.empty())
            return false;
        // The frame leaves the queue only once the taker is done with it, as the taker reads it in
        // place. This also happens if the taker throws.
        const ScopeExit passed([&] { lan_.incoming.pop_front(); });
        // An empty frame is dropped and answered as if nothing had come, which a test can use to
        // part the frames before it from those behind.
        if (lan_.incoming.front().empty())
            return false;
        taker.take(lan_.incoming.front());
        return true;
    }

    std::optional<size_t> frames_kept() const override { return lan_.card_keeps; }

private:
    // Copies the frame, so that a test can look at it after the stack has reused its buffer.
    void send(ByteView frame) override { lan_.transmitted({{frame.begin(), frame.end()}}); }

    FakeLan& lan_;
};

FakeLan::FakeLan() : network(std::make_unique<Card>(*this)) {}

ByteVector FakeLan::frame(uint16_t type, ByteView payload) {
    return EthernetFrame{OUR_MAC, PEER_MAC, type, payload}.encode();
}

// The packet is taken by value, so that its payload can be set here without touching the caller's.
ByteVector FakeLan::frame(Ipv4Packet ip, ByteView payload) {
    ip.payload = payload;
    return frame(EthernetFrame::TYPE_IPV4, ip.encode());
}

ByteVector FakeLan::frame(IpAddress source, const IcmpMessage& icmp, IpAddress destination) {
    return carry({.protocol = Ipv4Packet::ICMP, .source = source, .destination = destination}, icmp);
}

ByteVector FakeLan::frame(IpAddress source, const UdpPacket& udp, IpAddress destination) {
    return carry({.protocol = Ipv4Packet::UDP, .source = source, .destination = destination}, udp);
}

ByteVector FakeLan::frame(IpAddress source, const TcpSegment& tcp) {
    return carry({.protocol = Ipv4Packet::TCP, .source = source, .destination = OURS}, tcp);
}

// Starts as a copy of the question, which keeps the identifier and the asked name that the answer
// must match.
ByteVector FakeLan::dns_answer(ByteView question, const std::vector<IpAddress>& addresses, int error) {
    ByteVector answer(question.begin(), question.end());
    // Marks the message as a response, with the error in the lowest bits: error 3 makes 0x8183.
    // The count of answers goes to offset 6.
    Bytes::write_be<uint16_t>(answer, 2, 0x8180 | error);
    Bytes::write_be<uint16_t>(answer, 6, addresses.size());
    for (const IpAddress address : addresses) {
        // A pointer back to the name at byte 12, just after the header, then type A, class IN, 60
        // seconds to live and 4 bytes of address.
        NetBytes::push(answer, ByteVector{0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4});
        NetBytes::push(answer, address);
    }
    return answer;
}

ByteVector FakeLan::dhcp_answer(ByteView options) {
    constexpr size_t FIXED_BYTES = 240;
    ByteVector answer = DhcpMessage{.operation = DhcpMessage::REPLY, .your_address = OURS}.encode();
    // Options begin after the fixed fields and the magic cookie. Cutting there drops those that
    // the encoder wrote, so the answer carries just what the test passes, which must bring its own
    // message type and end mark.
    answer.resize(FIXED_BYTES);
    NetBytes::push(answer, options);
    return answer;
}

void FakeLan::receive(ByteVector frame) {
    incoming.push_back(std::move(frame));
    network.poll();
}

void FakeLan::receive_together(std::vector<ByteVector> frames) {
    // All frames are queued before the first poll, as if they came in one burst. With room for 2
    // and an empty queue, a burst of 5 keeps the first two and counts three as lost.
    for (ByteVector& frame : frames)
        if (!card_keeps || incoming.size() < *card_keeps)
            incoming.push_back(std::move(frame));
        else
            ++frames_lost;
    for (network.poll(); !incoming.empty();)
        run(1);
}

void FakeLan::reply(const Sent& question, ByteView payload) {
    receive(reply_to(question, payload));
}

void FakeLan::run(Ticks ticks) {
    for (Ticks i = 0; i < ticks; ++i) {
        // Time moves first, so the poll already sees timers that fall due on this tick.
        FakeMachine::current().advance();
        network.poll();
    }
}

Ticks FakeLan::run_until_done(const NetOperation& operation) {
    Ticks ticks = 0;
    // An operation that the first poll completes takes 0 ticks. One still not done after 10,000
    // ticks throws, so a test cannot hang on it.
    for (network.poll(); !operation.done(); run(1))
        if (++ticks > 10'000)
            throw RangeError("the operation never ends");
    return ticks;
}

void FakeLan::transmitted(const Sent& sent) {
    // The peer claims whatever address is asked for, so every address leads to its MAC. Requests
    // answered here are not kept in `sent_`; other ARP packets are.
    if (sent.ethernet().type == EthernetFrame::TYPE_ARP) {
        const ArpPacket arp = sent.arp();
        if (answers_arp && arp.operation == ArpPacket::REQUEST)
            incoming.push_back(frame(ArpPacket{.operation = ArpPacket::REPLY,
                                               .sender_mac = PEER_MAC,
                                               .sender = arp.target,
                                               .target_mac = OUR_MAC,
                                               .target = arp.sender}));
        else
            sent_.push_back(sent);
        return;
    }
    sent_.push_back(sent);
    const Ipv4Packet ip = sent.ip();
    // The echo keeps the rest of the request as it was, since the sender knows its reply by that.
    if (ip.protocol == Ipv4Packet::ICMP && answers_pings) {
        IcmpMessage echo = sent.icmp();
        echo.type = IcmpMessage::ECHO_REPLY;
        incoming.push_back(frame(ip.destination, echo));
    } else if (ip.protocol == Ipv4Packet::UDP && sent.udp().destination_port == DnsMessage::PORT && !names.empty()) {
        serve_name(sent);
    } else if (ip.protocol == Ipv4Packet::TCP && web_server) {
        serve_web(sent);
    }
}

// An unknown name gets an answer that says so, rather than a silence that the stack would have to
// wait out.
void FakeLan::serve_name(const Sent& sent) {
    const ByteView question = sent.udp().payload;
    const auto name = names.find(DnsMessage::parse(question)->asked_name());
    incoming.push_back(reply_to(sent, name == names.end() ? dns_answer(question, {}, DnsMessage::NO_SUCH_NAME)
                                                          : dns_answer(question, {name->second})));
}

// It keeps no state: each segment says where both streams stand.
void FakeLan::serve_web(const Sent& sent) {
    const TcpSegment asked = sent.tcp();
    // The answer goes on where the sender says it has read to, and confirms the payload, or one
    // number for a SYN or FIN without any. A SYN at 500 is confirmed as 501, and 100 bytes at 501
    // as 601. The cast lets the sum wrap at 32 bits, as sequence numbers do.
    TcpSegment answer{.source_port = asked.destination_port,
                      .destination_port = asked.source_port,
                      .sequence = asked.confirmed,
                      .confirmed = static_cast<uint32_t>(asked.sequence + std::max<size_t>(asked.payload.size(), 1)),
                      .window = 0xFFFF};
    const auto send = [&](uint8_t flags, ByteView payload = {}) {
        answer.flags = flags | TcpSegment::ACK;
        answer.payload = payload;
        incoming.push_back(frame(sent.ip().destination, answer));
        // Moves past the payload, so that the next segment of the page follows on.
        answer.sequence += payload.size();
    };
    // A bare confirmation matches none of these cases and gets no answer; otherwise the two sides
    // would confirm each other without end.
    if (asked.has(TcpSegment::SYN)) {
        send(TcpSegment::SYN);
    } else if (asked.has(TcpSegment::FIN)) {
        send(0);
    } else if (!asked.payload.empty()) {
        const std::string page = web_server(std::string(Bytes::as_text(asked.payload)));
        for (size_t at = 0; at < page.size(); at += TcpConnection::SEGMENT_BYTES) {
            // True for the segment that reaches the end of the page, also when the page fills it
            // exactly. Only that one may carry the reset, as a reset sooner would cut the page
            // short.
            const bool last = at + TcpConnection::SEGMENT_BYTES >= page.size();
            send(last && closes_connections && ending == Ending::RESET_WITH_DATA ? TcpSegment::RST : 0,
                 NetBytes::clip(Bytes::of(page), at, TcpConnection::SEGMENT_BYTES));
        }
        // Here the ending is a segment of its own after the whole page. While connections are kept
        // open, neither is sent, and the next request is served on the same one.
        if (closes_connections && ending == Ending::FIN)
            send(TcpSegment::FIN);
        else if (closes_connections && ending == Ending::RESET)
            send(TcpSegment::RST);
    }
}
