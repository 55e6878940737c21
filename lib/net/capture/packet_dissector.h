#pragma once

#include "lib/net/capture/protocol.h"
#include "lib/net/packet_capture.h"
#include "lib/net/wire/dhcp_message.h"
#include "lib/net/wire/dns_message.h"
#include "lib/net/wire/ntp_message.h"
#include "lib/net/wire/packets.h"

// A frame taken apart into the layers that it really holds; a cut or malformed one simply has fewer. It points into the
// frame's bytes and copies next to nothing. A captured frame is described once, and what a list or a filter asks of
// every frame besides is read from its outer headers alone.
class PacketDissector {
public:
    struct Ports {
        uint16_t source, destination;

        bool include(uint16_t port) const { return source == port || destination == port; }
    };

    explicit PacketDissector(ByteView frame);

    // Gives the frame its protocol and summary, unless it has them already.
    static void describe(CapturedFrame& frame);
    static std::string source_of(ByteView frame);
    static std::string destination_of(ByteView frame);
    static bool holds_ip(ByteView frame);
    static bool has_port(ByteView frame, uint16_t port);
    static bool has_address(ByteView frame, IpAddress address);

    Protocol protocol() const { return protocol_; }
    // IPv4 addresses where the frame has them, else card addresses, else "?".
    std::string source() const;
    std::string destination() const;
    // Of UDP or TCP.
    std::optional<Ports> ports() const;

    bool has_port(uint16_t port) const;
    // For ARP, both the one who asks and the one asked for count.
    bool has_address(IpAddress address) const;
    // The first four bytes of a DHCP option; 0 if it is missing or shorter.
    uint32_t dhcp_value(DhcpMessage::Code code) const;
    std::optional<DhcpMessage::Kind> dhcp_kind() const;

    std::optional<EthernetFrame> ethernet;
    std::optional<ArpPacket> arp;
    std::optional<Ipv4Packet> ip;
    std::optional<IcmpMessage> icmp;
    std::optional<UdpPacket> udp;
    std::optional<TcpSegment> tcp;
    std::optional<DhcpMessage> dhcp;
    std::optional<DnsMessage> dns;
    std::optional<NtpMessage> ntp;

private:
    struct Ends {
        IpAddress source, destination;
    };

    // Without the messages that UDP carries, which only the protocol's name and the summary read.
    enum class Depth { HEADERS, MESSAGES };

    PacketDissector(ByteView frame, Depth depth);

    Protocol open_frame(ByteView frame);
    Protocol open_ip();
    Protocol open_udp();
    std::optional<Ends> ends() const;
    ByteView dhcp_option(DhcpMessage::Code code) const;

    Depth depth_;
    Protocol protocol_;
};
