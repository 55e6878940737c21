/*
 * Writes a captured frame as lines of plain words, and any bytes as a hex dump. An Explanation has
 * PacketDissector open the frame once, then goes through the layers from the outermost inwards; a
 * layer that was not read writes nothing. Each explain() sends its lines through say() and line(),
 * which put the waiting label before the first of them. Inner layers lean on outer ones: the
 * checksums of ICMP, UDP and TCP are judged through the IPv4 packet.
 */
#include "lib/net/capture/packet_detail.h"

#include <utility>

#include "lib/net/capture/packet_summary.h"
#include "lib/net/wire/net_bytes.h"

namespace PacketDetail {
namespace {

using Code = DhcpMessage::Code;

// DNS_RECORDS and HTTP_LINES bound what one frame can add to the explanation, however much it
// carries.
constexpr size_t HEX_PER_LINE = 16, DNS_RECORDS = 8;
constexpr int HTTP_LINES = 12;
// The kinds of TCP options. The first two are single bytes without a length, which is why
// explain_tcp_options() handles them apart.
constexpr uint8_t END_OF_OPTIONS = 0, NO_OPERATION = 1, SEGMENT_SIZE = 2, WINDOW_SCALE = 3, SELECTIVE = 4,
                  TIME_STAMPS = 8;

struct NamedOption {
    Code code;
    std::string_view name;
};

// Options whose value is an address, in the order they are written. The lease time is a number of
// seconds, so it is handled on its own.
constexpr NamedOption DHCP_ADDRESSES[] = {{Code::WANTED_ADDRESS, "wanted"},
                                          {Code::NETMASK, "netmask"},
                                          {Code::GATEWAY, "gateway"},
                                          {Code::DNS, "DNS server"},
                                          {Code::SERVER, "DHCP server"}};

std::string_view type_name(uint16_t type) {
    switch (type) {
    case EthernetFrame::TYPE_IPV4: return "IPv4";
    case EthernetFrame::TYPE_ARP: return "ARP";
    case EthernetFrame::TYPE_IPV6: return "IPv6";
    default: return "unknown";
    }
}

std::string_view carried_name(uint8_t protocol) {
    switch (protocol) {
    case Ipv4Packet::ICMP: return "ICMP";
    case Ipv4Packet::TCP: return "TCP";
    case Ipv4Packet::UDP: return "UDP";
    default: return "unknown";
    }
}

std::string arp_kind(uint16_t operation) {
    switch (operation) {
    case ArpPacket::REQUEST: return "a question: which card has the target address?";
    case ArpPacket::REPLY: return "an answer: the sender has the address asked for";
    default: return fmt::format("operation {}", operation);
    }
}

std::string pieces_text(const Ipv4Packet& ip) {
    // The offset is tested first, so that a packet in pieces that gets past this test can only be
    // the first piece.
    if (ip.piece_offset() != 0)
        return fmt::format("a later piece of a packet, from byte {} on", ip.piece_offset());
    if (ip.in_pieces())
        return "the first piece of a packet in pieces";
    return ip.pieces & Ipv4Packet::DO_NOT_FRAGMENT ? "in one piece, and must stay so (do not fragment)"
                                                   : "in one piece";
}

std::string_view right_or_wrong(uint16_t checksum_over_all) {
    // The sum takes in the stated checksum itself, so intact bytes come out as 0. For the single
    // word 0x4500 the stated checksum is 0xbaff: together they make 0xffff, whose complement is 0.
    return checksum_over_all == 0 ? "correct" : "WRONG";
}

// The checksum of ICMP, UDP and TCP covers the whole message, so it can be judged only when all of that is here.
std::string_view verdict(const Ipv4Packet& ip) {
    if (ip.cut_short())
        return "not checked: the frame is cut short";
    if (ip.in_pieces())
        return "not checked: the packet is in pieces";
    return right_or_wrong(ip.checksum_of(ip.payload));
}

std::string_view flag_meaning(const TcpSegment& tcp) {
    // Several flags may be set at once and the first match wins, so the order matters: a segment
    // with FIN that also carries data is told as closing, and ACK alone is left for the last line.
    if (tcp.has(TcpSegment::RST))
        return "the connection is broken off";
    if (tcp.has(TcpSegment::SYN))
        return tcp.has(TcpSegment::ACK) ? "agrees to open the connection" : "asks to open a connection";
    if (tcp.has(TcpSegment::FIN))
        return "has no more to send: closes its direction";
    return tcp.payload.empty() ? "confirms what arrived" : "carries data";
}

// An option begins with its kind and its whole length.
std::string tcp_option(ByteView option) {
    // The caller passes a whole option of at least two bytes, so its kind and length can be read
    // here unchecked.
    switch (option[0]) {
    case SEGMENT_SIZE:
        // The value is read only when the option has its proper length, and is shown as 0
        // otherwise. The bytes 02 04 05 b4 give 0x05b4, that is 1460.
        return fmt::format("segments of at most {} bytes", option.size() == 4 ? NetBytes::u16(option, 2) : 0);
    case WINDOW_SCALE: return fmt::format("window scaled by {} bits", option.size() == 3 ? option[2] : 0);
    case SELECTIVE: return "selective acknowledgement allowed";
    case TIME_STAMPS: return "time stamps";
    default: return fmt::format("kind {}, {} bytes", option[0], option.size());
    }
}

std::string dns_record(const DnsMessage& dns, const DnsMessage::Record& record) {
    const std::string kind = PacketSummary::dns_record_kind(record.kind);
    if (record.address)
        return kind + " " + IPv4::text(*record.address);
    // An alias's data is itself a name, and a DNS name may point back to an earlier part of the
    // message, so it is read by its position in the whole message and not from the record alone.
    if (record.kind == DnsMessage::ALIAS_RECORD)
        return kind + " " + dns.name_at(record.data_at);
    return fmt::format("{}, {} bytes", kind, record.length);
}

// Writes one section for each layer of a frame. A section's first line carries its label.
class Explanation {
public:
    explicit Explanation(const CapturedFrame& captured) : frame_(captured.bytes) {
        label_ = "Frame";
        say("number {}, {} {} s after boot, {} bytes", captured.number, captured.outgoing() ? "sent" : "received",
            captured.time(), captured.bytes.size());
        section("Ethernet", frame_.ethernet);
        section("ARP", frame_.arp);
        section("IPv4", frame_.ip);
        section("ICMP", frame_.icmp);
        section("UDP", frame_.udp);
        section("DHCP", frame_.dhcp);
        section("DNS", frame_.dns);
        section("NTP", frame_.ntp);
        section("TCP", frame_.tcp);
        // HTTP has no layer of its own: it is text in the TCP payload. The dissector answers HTTP
        // only after it has read a TCP segment, so frame_.tcp is there.
        if (frame_.protocol() == Protocol::HTTP)
            explain_http(frame_.tcp->payload);
    }

    // Moves the lines out, so it can be called only on an Explanation that is about to go.
    std::vector<std::string> lines() && { return std::move(lines_); }

private:
    template <typename Layer>
    void section(std::string_view label, const std::optional<Layer>& layer) {
        // Set even when the layer is missing: the next section replaces the label before any line
        // could use it.
        label_ = label;
        if (layer)
            explain(*layer);
    }

    void line(std::string_view text) {
        // Taking the label also empties it, so the later lines of a section begin with LABEL
        // spaces and their text stays in the same column.
        lines_.push_back(fmt::format("{:{}}{}", std::exchange(label_, ""), LABEL, text));
    }

    template <typename... Values>
    void say(fmt::format_string<Values...> text, Values&&... values) {
        line(fmt::format(text, std::forward<Values>(values)...));
    }

    // Only for layers carried by IPv4, since it uses frame_.ip without a test.
    void checksum(uint16_t stated) { say("checksum 0x{:04x}, {}", stated, verdict(*frame_.ip)); }
    void dhcp_field(std::string_view name, std::string_view value) { say("{:13} {}", name, value); }

    void explain(const EthernetFrame& ethernet) {
        say("{} → {}{}", ethernet.source.text(), ethernet.destination.text(),
            ethernet.destination == MacAddress::BROADCAST ? " (every card)" : "");
        say("type 0x{:04x}, {}", ethernet.type, type_name(ethernet.type));
    }

    void explain(const ArpPacket& arp) {
        line(arp_kind(arp.operation));
        say("sender  {} at {}", IPv4::text(arp.sender), arp.sender_mac.text());
        say("target  {} at {}", IPv4::text(arp.target), arp.target_mac.text());
    }

    void explain(const Ipv4Packet& ip) {
        say("{} → {}, {} bytes with a header of {}", frame_.source(), frame_.destination(), ip.total_length,
            ip.header.size());
        say("packet {}, {} hops left, protocol {} ({})", ip.identification, ip.hops, ip.protocol,
            carried_name(ip.protocol));
        line(pieces_text(ip));
        // The header has a checksum of its own, which can be judged even when the packet is in
        // pieces.
        say("header checksum 0x{:04x}, {}", ip.checksum, right_or_wrong(NetBytes::checksum(NetBytes::sum(ip.header))));
    }

    void explain(const IcmpMessage& icmp) {
        say("{} (type {}, code {})", PacketSummary::icmp_kind(icmp.type), icmp.type, icmp.code);
        if (icmp.is_echo())
            say("identifier {}, sequence {}, {} bytes of filling", icmp.identifier, icmp.sequence, icmp.payload.size());
        checksum(icmp.checksum);
    }

    void explain(const UdpPacket& udp) {
        say("port {}, {} bytes of data", PacketSummary::ports(frame_), udp.payload.size());
        // In UDP over IPv4 a stated 0 means that the sender made no checksum, so it must not be
        // judged like the others.
        if (udp.checksum == 0)
            line("no checksum (UDP allows that)");
        else
            checksum(udp.checksum);
    }

    void explain(const DhcpMessage& dhcp) {
        line(PacketSummary::of(frame_));
        say("from a {}, transaction 0x{:08x}", dhcp.operation == DhcpMessage::REQUEST ? "client" : "server",
            dhcp.transaction);
        if (dhcp.your_address != IPv4::NONE)
            dhcp_field("your address", IPv4::text(dhcp.your_address));
        dhcp_field("client's card", dhcp.client_mac.text());
        // dhcp_value() answers 0 for an option that is missing or shorter than four bytes, and no
        // line is written then. Of an option with several addresses, only the first is shown.
        for (const auto& [code, name] : DHCP_ADDRESSES)
            if (const IpAddress address = frame_.dhcp_value(code))
                dhcp_field(name, IPv4::text(address));
        if (const uint32_t seconds = frame_.dhcp_value(Code::LEASE_SECONDS))
            dhcp_field("valid for", fmt::format("{} s", seconds));
    }

    void explain(const DnsMessage& dns) {
        say("{} number 0x{:04x}, flags 0x{:04x}", dns.is_answer() ? "answer" : "question", dns.identifier, dns.flags);
        say("asks for {}", PacketSummary::dns_question(dns));
        // What follows, the error and the records, has a meaning only in an answer.
        if (!dns.is_answer())
            return;
        if (dns.error() != 0)
            say("error {}{}", dns.error(), dns.error() == DnsMessage::NO_SUCH_NAME ? ": there is no such name" : "");
        auto records = dns.answers();
        // Because of the min, this can only shorten the list: 20 records become 8, and 3 stay 3.
        records.resize(std::min(records.size(), DNS_RECORDS));
        for (const DnsMessage::Record& record : records)
            say("{}: {}, good for {} s", dns.name_at(record.name_at), dns_record(dns, record), record.lifetime);
    }

    void explain(const NtpMessage& ntp) {
        line(PacketSummary::of(frame_));
        say("version {}, {} steps from an atomic clock (stratum)", ntp.version(), ntp.stratum);
    }

    void explain(const TcpSegment& tcp) {
        say("port {}, flags {}", PacketSummary::ports(frame_), PacketSummary::flag_names(tcp.flags));
        line(flag_meaning(tcp));
        say("sequence {}{}", tcp.sequence,
            tcp.has(TcpSegment::ACK) ? fmt::format(", confirms all before {}", tcp.confirmed) : "");
        say("window {} bytes, header {} bytes, {} bytes of data", tcp.window, tcp.header_bytes(), tcp.payload.size());
        explain_tcp_options(tcp.options);
        checksum(tcp.checksum);
    }

    void explain_tcp_options(ByteView rest) {
        // Two bytes are needed for a kind and a length, so a single byte left at the end is passed
        // over.
        while (rest.size() >= 2 && rest[0] != END_OF_OPTIONS) {
            if (rest[0] == NO_OPERATION) {
                rest = rest.subspan(1);
                continue;
            }
            // The length counts the kind and length bytes too. With 0 the loop would never move
            // on, and with more than is left first() would reach past the end, so a bad length
            // ends the list.
            if (rest[1] < 2 || rest[1] > rest.size())
                return;
            say("option: {}", tcp_option(rest.first(rest[1])));
            // For 01 01 08 0a and eight more bytes, the two fillers go one at a time, then the ten
            // bytes of time stamps go in one step.
            rest = rest.subspan(rest[1]);
        }
    }

    // The header up to its empty line, and never the body.
    void explain_http(ByteView rest) {
        label_ = "HTTP";
        for (int count = 0; count < HTTP_LINES; ++count) {
            // Empty at the line that ends the header, and also once the bytes run out.
            const std::string text = PacketSummary::first_line(rest);
            if (text.empty())
                return;
            line(text);
            // Steps over the line and its "\r", then below over one "\n" at most, so that the
            // empty line is still there for the next round. After "Host: a" in "Host:
            // a\r\n\r\nbody", what is left is "\r\nbody", and the body is never reached.
            rest = NetBytes::clip(rest, Bytes::as_text(rest).find_first_not_of('\r', text.size()));
            if (!rest.empty() && rest[0] == '\n')
                rest = rest.subspan(1);
        }
    }

    PacketDissector frame_;
    // What the next line begins with. It only views its text, so it must be given string literals,
    // as it is here, and no temporary string.
    std::string_view label_;
    std::vector<std::string> lines_;
};

} // namespace

std::vector<std::string> lines(const CapturedFrame& frame) {
    return Explanation(frame).lines();
}

std::vector<std::string> hex_dump(ByteView bytes) {
    std::vector<std::string> dump;
    // Twenty bytes make two lines, 0000 and 0010, the second with four bytes and twelve blanks.
    for (size_t offset = 0; offset < bytes.size(); offset += HEX_PER_LINE) {
        const ByteView run = NetBytes::clip(bytes, offset, HEX_PER_LINE);
        // Four digits and two spaces fill OFFSET_COLUMN; an offset above 0xffff would take more.
        std::string line = fmt::format("{:04x}  ", offset);
        for (size_t i = 0; i < HEX_PER_LINE; ++i) {
            // Missing bytes are written as three spaces, as wide as a byte, so that the text on
            // the right of a short last line stays in its column.
            line += i < run.size() ? fmt::format("{:02x} ", run[i]) : "   ";
            if (i % 8 == 7)
                line += ' ';
        }
        dump.push_back(line + NetBytes::printable(run));
    }
    return dump;
}

} // namespace PacketDetail
