/*
 * Turns packets into structs and back, with one layout for each header that serves both ways. The
 * unpack and pack templates handle a fixed header with a payload behind it; IPv4 and TCP, whose
 * headers can be longer, then set the payload anew. Payloads are views, so the bytes given must
 * outlive the parsed packet. To encode ICMP, UDP or TCP, the carrier's protocol must be set first,
 * and for the latter two its addresses as well, because the checksum depends on them.
 */
#include "lib/net/wire/packets.h"

#include "lib/net/wire/net_bytes.h"

namespace {

auto layout(EthernetFrame& frame) {
    return std::tie(frame.destination, frame.source, frame.type);
}

auto layout(ArpPacket& arp) {
    return std::tie(arp.hardware_type, arp.protocol_type, arp.hardware_length, arp.protocol_length, arp.operation,
                    arp.sender_mac, arp.sender, arp.target_mac, arp.target);
}

auto layout(Ipv4Packet& ip) {
    return std::tie(ip.version_and_words, ip.service, ip.total_length, ip.identification, ip.pieces, ip.hops,
                    ip.protocol, ip.checksum, ip.source, ip.destination);
}

auto layout(IcmpMessage& icmp) {
    return std::tie(icmp.type, icmp.code, icmp.checksum, icmp.identifier, icmp.sequence);
}

auto layout(UdpPacket& udp) {
    return std::tie(udp.source_port, udp.destination_port, udp.length, udp.checksum);
}

auto layout(TcpSegment& tcp) {
    return std::tie(tcp.source_port, tcp.destination_port, tcp.sequence, tcp.confirmed, tcp.data_offset, tcp.flags,
                    tcp.window, tcp.checksum, tcp.urgent);
}

// Reads the fixed header and takes all the rest for the payload.
template <typename Packet>
std::optional<Packet> unpack(ByteView bytes) {
    Packet packet;
    const auto rest = NetBytes::unpack(bytes, layout(packet));
    if (!rest)
        return std::nullopt;
    packet.payload = *rest;
    return packet;
}

// Takes a copy, since layout() needs an object that is not const while the encode() methods are.
template <typename Packet>
ByteVector pack(Packet packet) {
    return NetBytes::pack(layout(packet), packet.payload);
}

// The checksum is computed with its own field as 0, so a value left there does not disturb it.
// Only this copy is changed.
template <typename Message>
uint16_t checksum_for(Message message, const Ipv4Packet& carrier) {
    message.checksum = 0;
    return carrier.checksum_of(pack(message));
}

} // namespace

std::optional<EthernetFrame> EthernetFrame::parse(ByteView bytes) {
    return unpack<EthernetFrame>(bytes);
}

ByteVector EthernetFrame::encode() const {
    return pack(*this);
}

std::optional<ArpPacket> ArpPacket::parse(ByteView bytes) {
    ArpPacket arp;
    return NetBytes::unpack(bytes, layout(arp)) ? std::optional(arp) : std::nullopt;
}

// Any other kind has other lengths, and its fields read as these would be nonsense.
bool ArpPacket::is_ethernet_ipv4() const {
    // A packet as it is made holds the numbers wanted, so it serves as the pattern. Its operation
    // is 0, which is why that is tested apart.
    const ArpPacket usual;
    return hardware_type == usual.hardware_type && protocol_type == usual.protocol_type &&
           hardware_length == usual.hardware_length && protocol_length == usual.protocol_length &&
           (operation == REQUEST || operation == REPLY);
}

ByteVector ArpPacket::encode() const {
    ArpPacket arp = *this;
    return NetBytes::pack(layout(arp));
}

std::optional<Ipv4Packet> Ipv4Packet::parse(ByteView bytes) {
    auto ip = unpack<Ipv4Packet>(bytes);
    if (!ip || ip->version_and_words >> 4 != 4)
        return std::nullopt;
    // The low four bits count 32-bit words: 0x45 means 5 * 4 = 20 bytes.
    const size_t header_bytes = (ip->version_and_words & 0xF) * 4;
    // Cuts off a frame's filler: of 46 bytes with a total length of 40, the last 6 go. A total
    // length beyond the bytes keeps what there is, and cut_short() tells.
    const ByteView whole = NetBytes::clip(bytes, 0, ip->total_length);
    // Measured against the trimmed packet, so a total length smaller than the header is refused
    // before the views are cut.
    if (header_bytes < HEADER_BYTES || header_bytes > whole.size())
        return std::nullopt;
    ip->header = whole.first(header_bytes);
    ip->payload = whole.subspan(header_bytes);
    return ip;
}

ByteVector Ipv4Packet::encode() const {
    Ipv4Packet ip = *this;
    ip.total_length = HEADER_BYTES + payload.size();
    ip.checksum = 0;
    // Covers the header alone, which is why the payload is not packed here.
    ip.checksum = NetBytes::checksum(NetBytes::sum(NetBytes::pack(layout(ip))));
    return pack(ip);
}

// UDP and TCP also cover a pseudo header, so that a message which reached the wrong host is noticed.
uint16_t Ipv4Packet::checksum_of(ByteView message) const {
    // Whole numbers can be added in place of their 16-bit halves, since folding brings the halves
    // together: 0x0A000001 becomes 0x0A01. The 64-bit start keeps the carries.
    const uint64_t pseudo_header = uint64_t{source} + destination + protocol + message.size();
    return NetBytes::checksum(NetBytes::sum(message, protocol == ICMP ? 0 : pseudo_header));
}

std::optional<IcmpMessage> IcmpMessage::parse(ByteView bytes) {
    return unpack<IcmpMessage>(bytes);
}

ByteVector IcmpMessage::encode(const Ipv4Packet& carrier) const {
    IcmpMessage icmp = *this;
    icmp.checksum = checksum_for(icmp, carrier);
    return pack(icmp);
}

std::optional<UdpPacket> UdpPacket::parse(ByteView bytes) {
    return unpack<UdpPacket>(bytes);
}

ByteVector UdpPacket::encode(const Ipv4Packet& carrier) const {
    UdpPacket udp = *this;
    // Must come before the checksum, which covers this field.
    udp.length = HEADER_BYTES + payload.size();
    const uint16_t computed = checksum_for(udp, carrier);
    // In this arithmetic 0xFFFF counts as zero too, so the receiver's sum still comes out right.
    udp.checksum = computed == 0 ? 0xFFFF : computed; // 0 would say that there is none
    return pack(udp);
}

std::optional<TcpSegment> TcpSegment::parse(ByteView bytes) {
    auto tcp = unpack<TcpSegment>(bytes);
    if (!tcp)
        return std::nullopt;
    // The high four bits count 32-bit words: 0x60 means 24 bytes, 4 of them options.
    const size_t header_bytes = (tcp->data_offset >> 4) * 4;
    if (header_bytes < HEADER_BYTES || header_bytes > bytes.size())
        return std::nullopt;
    // Options start where the fixed header ends, which is where unpack() put the payload, so they
    // must be taken before the payload is moved.
    tcp->options = tcp->payload.first(header_bytes - HEADER_BYTES);
    tcp->payload = bytes.subspan(header_bytes);
    return tcp;
}

ByteVector TcpSegment::encode(const Ipv4Packet& carrier) const {
    // Options and payload are joined because pack() writes one view behind the header. This buffer
    // must live until then.
    ByteVector rest(options.begin(), options.end());
    NetBytes::push(rest, payload);
    TcpSegment tcp = *this;
    // With 4 bytes of options, 24 / 4 = 6 is stored as 0x60. The four bits hold 15 words at most,
    // so options cannot exceed 40 bytes.
    tcp.data_offset = header_bytes() / 4 << 4;
    tcp.payload = rest;
    tcp.checksum = checksum_for(tcp, carrier);
    return pack(tcp);
}
