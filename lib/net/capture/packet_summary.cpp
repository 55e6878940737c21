/*
 * Puts a dissected frame into one line of words. of() picks a helper by the frame's protocol,
 * which also tells which of its layers are filled, and the helper builds the line from that layer,
 * partly with phrases such as ports() and dns_question(). Numbers turn into words through small
 * tables, and one that a table lacks is shown as a number.
 */
#include "lib/net/capture/packet_summary.h"

#include "lib/base/text.h"
#include "lib/net/unix_time.h"
#include "lib/net/wire/net_bytes.h"

namespace PacketSummary {
namespace {

struct Words {
    int number;
    std::string_view text;
};

constexpr Words ICMP_KINDS[] = {{IcmpMessage::ECHO_REPLY, "Ping answer"},
                                {IcmpMessage::UNREACHABLE, "Cannot be reached"},
                                {IcmpMessage::ECHO_REQUEST, "Ping"},
                                {IcmpMessage::TIME_EXCEEDED, "Lived too long on the way"}};
constexpr Words RECORD_KINDS[] = {{DnsMessage::ADDRESS_RECORD, "the address"},
                                  {DnsMessage::ALIAS_RECORD, "the other name"},
                                  {12, "the name"},
                                  {15, "the mail server"},
                                  {16, "the text"},
                                  {28, "the IPv6 address"}};
// The place of a name is the number of its bit in the flags byte, FIN being bit 0, so the order
// must stay.
constexpr std::string_view TCP_FLAGS[] = {"FIN", "SYN", "RST", "PSH", "ACK", "URG"};

std::string words_for(int number, std::span<const Words> table, std::string_view otherwise) {
    const auto found = std::ranges::find(table, number, &Words::number);
    return found != table.end() ? std::string(found->text) : fmt::format("{} {}", otherwise, number);
}

std::string ip_summary(const Ipv4Packet& ip) {
    // A later piece starts in the middle of the payload, so no inner header can be read from it.
    if (ip.piece_offset() != 0)
        return "a later piece of a packet in pieces";
    return fmt::format("protocol {}, {} bytes", ip.protocol, ip.payload.size());
}

std::string arp_summary(const ArpPacket& arp) {
    switch (arp.operation) {
    case ArpPacket::REQUEST: return fmt::format("Who has {}? Tell {}", IPv4::text(arp.target), IPv4::text(arp.sender));
    case ArpPacket::REPLY: return fmt::format("{} is at {}", IPv4::text(arp.sender), arp.sender_mac.text());
    default: return fmt::format("operation {}", arp.operation);
    }
}

std::string icmp_summary(const IcmpMessage& icmp) {
    if (icmp.is_echo())
        return fmt::format("{}, sequence {}, {} bytes", icmp_kind(icmp.type), icmp.sequence, icmp.payload.size());
    return fmt::format("{}, code {}", icmp_kind(icmp.type), icmp.code);
}

std::string tcp_summary(const TcpSegment& tcp) {
    std::string text = fmt::format("{}, seq {}", flag_names(tcp.flags), tcp.sequence);
    // The confirmed number means something only while ACK is set, so a first SYN goes without it.
    if (tcp.has(TcpSegment::ACK))
        text += fmt::format(", ack {}", tcp.confirmed);
    text += fmt::format(", window {}", tcp.window);
    return tcp.payload.empty() ? text : fmt::format("{}, {} bytes", text, tcp.payload.size());
}

std::string dhcp_summary(const PacketDissector& frame) {
    using enum DhcpMessage::Kind;
    const std::string yours = IPv4::text(frame.dhcp->your_address);
    switch (frame.dhcp_kind().value_or(DhcpMessage::Kind{})) {
    case DISCOVER: return "Discover: who gives me an address?";
    case OFFER: return "Offer: you may have " + yours;
    case ASK: return "Request: I would like " + IPv4::text(frame.dhcp_value(DhcpMessage::Code::WANTED_ADDRESS));
    case CONFIRM: return "Acknowledge: " + yours + " is yours";
    case REFUSE: return "Refuse: not this address";
    case RELEASE: return "Release: I give the address back";
    }
    return "a message without a kind";
}

std::string dns_summary(const DnsMessage& dns) {
    if (!dns.is_answer())
        return "Question: " + dns_question(dns) + "?";
    const std::string name = dns.asked_name(), records = fmt::format(" ({} records)", dns.answer_count);
    // This is tested ahead of the other errors, which would show it as a bare number.
    if (dns.error() == DnsMessage::NO_SUCH_NAME)
        return "Answer: there is no " + name;
    if (dns.error() != 0)
        return fmt::format("Answer: error {} about {}", dns.error(), name);
    if (const auto address = dns.first_address())
        return fmt::format("Answer: {} is {}{}", name, IPv4::text(*address), dns.answer_count > 1 ? records : "");
    return fmt::format("Answer: {} has no address{}", name, records);
}

std::string ntp_summary(const NtpMessage& ntp) {
    if (ntp.mode() == NtpMessage::CLIENT)
        return "Question: what time is it?";
    if (ntp.mode() != NtpMessage::SERVER)
        return fmt::format("mode {}", ntp.mode());
    // The seconds count from 1900, so a smaller number lies before 1970 and has no Unix time; a
    // stamp of zero ends here too.
    if (ntp.sent_seconds < NtpMessage::FROM_1900_TO_1970)
        return "Answer: it is no time";
    return fmt::format("Answer: it is {} UTC", UnixTime::text(ntp.unix_seconds()));
}

} // namespace

// The layers are dereferenced unchecked: protocol() must name one only when its optional is
// filled, and HTTP relies on tcp. What is left over shows its Ethernet type, as "type 0x86dd" for
// IPv6.
std::string of(const PacketDissector& frame) {
    switch (frame.protocol()) {
    case Protocol::ARP: return arp_summary(*frame.arp);
    case Protocol::IPV4: return ip_summary(*frame.ip);
    case Protocol::ICMP: return icmp_summary(*frame.icmp);
    case Protocol::UDP: return fmt::format("port {}, {} bytes", ports(frame), frame.udp->payload.size());
    case Protocol::TCP: return ports(frame) + "  " + tcp_summary(*frame.tcp);
    case Protocol::HTTP: return ports(frame) + "  " + first_line(frame.tcp->payload);
    case Protocol::DHCP: return dhcp_summary(frame);
    case Protocol::DNS: return dns_summary(*frame.dns);
    case Protocol::NTP: return ntp_summary(*frame.ntp);
    case Protocol::ETHERNET: break;
    }
    return frame.ethernet ? fmt::format("type 0x{:04x}", frame.ethernet->type) : "too short to be a frame";
}

// Needs a frame that holds UDP or TCP, as ports() is empty for others.
std::string ports(const PacketDissector& frame) {
    return fmt::format("{} → {}", frame.ports()->source, frame.ports()->destination);
}

std::string icmp_kind(int type) {
    return words_for(type, ICMP_KINDS, "type");
}

// 0x12 has bits 1 and 4 set and gives "SYN ACK". The two highest bits have no name and are passed
// over, so 0x40 alone gives "no flags".
std::string flag_names(uint8_t flags) {
    std::vector<std::string_view> names;
    for (size_t bit = 0; bit < std::size(TCP_FLAGS); ++bit)
        if (flags >> bit & 1)
            names.push_back(TCP_FLAGS[bit]);
    return names.empty() ? "no flags" : Text::join(names, " ");
}

std::string dns_record_kind(int kind) {
    return words_for(kind, RECORD_KINDS, "record");
}

std::string dns_question(const DnsMessage& dns) {
    return dns.question_count == 0 ? "nothing" : dns_record_kind(dns.asked_kind()) + " of " + dns.asked_name();
}

std::string first_line(ByteView text) {
    // Cutting first keeps the search for a line break within LONGEST_LINE bytes, however long the
    // payload is.
    text = NetBytes::clip(text, 0, LONGEST_LINE);
    return NetBytes::printable(NetBytes::clip(text, 0, Bytes::as_text(text).find_first_of("\r\n")));
}

} // namespace PacketSummary
