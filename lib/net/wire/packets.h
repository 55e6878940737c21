#pragma once

#include "lib/base/bytes.h"
#include "lib/net/wire/addresses.h"

// The headers from Ethernet up to TCP, for the stack and the dissector alike. `parse` answers nothing unless the whole
// header is there, and its views point into the bytes it was given. `encode` works out lengths and checksums itself.

// An Ethernet II frame without its check sequence.
struct EthernetFrame {
    static constexpr uint16_t TYPE_IPV4 = 0x0800, TYPE_ARP = 0x0806, TYPE_IPV6 = 0x86DD;

    MacAddress destination{}, source{};
    uint16_t type = 0;
    ByteView payload;

    static std::optional<EthernetFrame> parse(ByteView bytes);
    ByteVector encode() const;
};

// The question which card has an IPv4 address, or the answer (RFC 826).
struct ArpPacket {
    static constexpr uint16_t REQUEST = 1, REPLY = 2;

    uint16_t hardware_type = 1, protocol_type = EthernetFrame::TYPE_IPV4;
    uint8_t hardware_length = sizeof(MacAddress), protocol_length = sizeof(IpAddress);
    uint16_t operation = 0;
    MacAddress sender_mac{};
    IpAddress sender = 0;
    MacAddress target_mac{};
    IpAddress target = 0;

    static std::optional<ArpPacket> parse(ByteView bytes);
    ByteVector encode() const;
    // A question or an answer about an Ethernet card's IPv4 address, the one kind that the stack takes.
    bool is_ethernet_ipv4() const;
};

// An IPv4 packet (RFC 791).
struct Ipv4Packet {
    static constexpr size_t HEADER_BYTES = 20;
    static constexpr uint8_t ICMP = 1, TCP = 6, UDP = 17;
    static constexpr uint16_t DO_NOT_FRAGMENT = 0x4000, MORE_PIECES = 0x2000, PIECE_OFFSET = 0x1FFF;

    uint8_t version_and_words = 0x45, service = 0;
    uint16_t total_length = 0, identification = 0, pieces = DO_NOT_FRAGMENT;
    uint8_t hops = 64, protocol = 0;
    uint16_t checksum = 0;
    IpAddress source = 0, destination = 0;
    ByteView header;  // as received, with its options
    ByteView payload; // without the filler of a short frame; less than announced if the frame is cut short

    static std::optional<Ipv4Packet> parse(ByteView bytes);
    ByteVector encode() const;

    bool cut_short() const { return header.size() + payload.size() < total_length; }
    bool in_pieces() const { return pieces & (MORE_PIECES | PIECE_OFFSET); }
    int piece_offset() const { return (pieces & PIECE_OFFSET) * 8; }
    // The checksum over an ICMP, UDP or TCP message that this packet carries; 0 if the message holds the correct one.
    uint16_t checksum_of(ByteView message) const;
};

// An ICMP message (RFC 792). The identifier and the sequence number mean something in echoes only.
struct IcmpMessage {
    static constexpr uint8_t ECHO_REPLY = 0, UNREACHABLE = 3, ECHO_REQUEST = 8, TIME_EXCEEDED = 11;

    uint8_t type = 0, code = 0;
    uint16_t checksum = 0, identifier = 0, sequence = 0;
    ByteView payload;

    static std::optional<IcmpMessage> parse(ByteView bytes);
    ByteVector encode(const Ipv4Packet& carrier) const;

    bool is_echo() const { return type == ECHO_REQUEST || type == ECHO_REPLY; }
};

// A UDP datagram (RFC 768).
struct UdpPacket {
    static constexpr size_t HEADER_BYTES = 8, LONGEST_PAYLOAD = 1472;

    uint16_t source_port = 0, destination_port = 0, length = 0, checksum = 0;
    ByteView payload; // everything behind the header, whatever the length says

    static std::optional<UdpPacket> parse(ByteView bytes);
    ByteVector encode(const Ipv4Packet& carrier) const;
};

// A TCP segment (RFC 793).
struct TcpSegment {
    static constexpr size_t HEADER_BYTES = 20, LONGEST_OPTIONS = 40;
    static constexpr uint8_t FIN = 1, SYN = 2, RST = 4, PUSH = 8, ACK = 16;

    uint16_t source_port = 0, destination_port = 0;
    uint32_t sequence = 0, confirmed = 0;
    uint8_t data_offset = 0, flags = 0;
    uint16_t window = 0, checksum = 0, urgent = 0;
    ByteView options; // whole 32-bit words
    ByteView payload;

    static std::optional<TcpSegment> parse(ByteView bytes);
    ByteVector encode(const Ipv4Packet& carrier) const;

    bool has(uint8_t wanted) const { return (flags & wanted) == wanted; }
    size_t header_bytes() const { return HEADER_BYTES + options.size(); }
};
