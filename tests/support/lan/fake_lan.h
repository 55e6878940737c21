#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "lib/net/network.h"
#include "lib/net/wire/net_bytes.h"

// A network stack with a wire that ends in the test. Everything on the far side has one card, which answers ARP for any
// address; the rest is up to the test, by hand or through the servers here.
class FakeLan {
public:
    static constexpr IpAddress OURS = 0x0A00020F, GATEWAY = 0x0A000202, DNS = 0x0A000203, SERVER = 0x5DB8D822;
    static constexpr MacAddress OUR_MAC{{0x52, 0x54, 0, 0x12, 0x34, 0x56}}, PEER_MAC{{2, 0, 10, 0x1B, 0x2C, 0x3D}};

    // A frame that the stack sent.
    struct Sent {
        ByteVector bytes;

        EthernetFrame ethernet() const { return EthernetFrame::parse(bytes).value(); }
        ArpPacket arp() const { return ArpPacket::parse(ethernet().payload).value(); }
        Ipv4Packet ip() const { return Ipv4Packet::parse(ethernet().payload).value(); }
        IcmpMessage icmp() const { return IcmpMessage::parse(ip().payload).value(); }
        UdpPacket udp() const { return UdpPacket::parse(ip().payload).value(); }
        TcpSegment tcp() const { return TcpSegment::parse(ip().payload).value(); }
    };

    FakeLan();

    // As DHCP would.
    void configure() { network.configure({OURS, 0xFFFFFF00, GATEWAY, DNS}); }

    // Frames from the far side.
    static ByteVector frame(uint16_t type, ByteView payload);
    static ByteVector frame(Ipv4Packet ip, ByteView payload);
    static ByteVector frame(const ArpPacket& arp) { return frame(EthernetFrame::TYPE_ARP, arp.encode()); }
    static ByteVector frame(IpAddress source, const IcmpMessage& icmp, IpAddress destination = OURS);
    static ByteVector frame(IpAddress source, const UdpPacket& udp, IpAddress destination = OURS);
    static ByteVector frame(IpAddress source, const TcpSegment& tcp);
    // The question turned into its answer, with one address record for each address.
    static ByteVector dns_answer(ByteView question, const std::vector<IpAddress>& addresses, int error = 0);
    // For transaction 0, with any bytes for its options.
    static ByteVector dhcp_answer(ByteView options);

    // Puts a frame on the wire and polls.
    void receive(ByteVector frame);
    // Puts the frames on the wire back to back, all before the next poll, and polls once a tick until it has taken
    // them.
    void receive_together(std::vector<ByteVector> frames);
    // The same for a datagram that goes back the way another came.
    void reply(const Sent& question, ByteView payload);
    // Polls once for every tick.
    void run(Ticks ticks);
    // Answers how many ticks it took.
    Ticks run_until_done(const NetOperation& operation);
    // What was sent since the last call, without the ARP questions that were answered.
    std::vector<Sent> take() { return std::exchange(sent_, {}); }

    // How the web server ends a connection once it has sent its page, if it closes it: with a FIN, with a reset behind
    // the page, or with a reset in the page's last segment.
    enum class Ending { FIN, RESET, RESET_WITH_DATA };

    std::deque<ByteVector> incoming;
    // With this, the card keeps only so many of the frames that arrive between two polls, and counts those it loses.
    std::optional<size_t> card_keeps;
    int frames_lost = 0;
    bool answers_arp = true, answers_pings = false, closes_connections = true;
    Ending ending = Ending::FIN;
    // With names, a DNS server answers.
    std::map<std::string, IpAddress> names;
    // With this, a web server on every address and port sends what it makes of a request, and closes.
    std::function<std::string(const std::string& request)> web_server;
    Network network;

private:
    class Card;

    void transmitted(const Sent& sent);
    void serve_name(const Sent& sent);
    void serve_web(const Sent& sent);

    std::vector<Sent> sent_;
};
