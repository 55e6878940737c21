/*
 * Opens a frame layer by layer, from Ethernet inwards, and keeps each layer it could read in an
 * optional of its own. The constructor does it all: open_frame() hands on to open_ip() and that to
 * open_udp(), and the innermost one reached answers the protocol. The other methods only look at
 * the layers filled in by then. The static questions open a frame afresh at Depth::HEADERS, which
 * leaves the messages inside UDP unread.
 */
#include "lib/net/capture/packet_dissector.h"

#include "lib/net/capture/packet_summary.h"
#include "lib/net/wire/net_bytes.h"

namespace {

// The space or slash belongs to each start, so a text that begins with "GETTING" is not taken for
// a request.
constexpr std::string_view HTTP_STARTS[] = {"HTTP/", "GET ", "POST ", "HEAD ", "PUT ", "DELETE ", "OPTIONS ", "PATCH "};

bool begins_like_http(ByteView data) {
    return std::ranges::any_of(HTTP_STARTS, [&](auto start) { return Bytes::as_text(data).starts_with(start); });
}

// Fills in a layer and answers whether the bytes hold it.
template <typename Layer>
bool read(std::optional<Layer>& layer, ByteView bytes) {
    layer = Layer::parse(bytes);
    return layer.has_value();
}

} // namespace

PacketDissector::PacketDissector(ByteView frame) : PacketDissector(frame, Depth::MESSAGES) {}

// open_frame() runs while protocol_ is being initialised, and it reads depth_ and fills the
// layers. They must therefore be declared before protocol_, or it would use them before they are
// set up.
PacketDissector::PacketDissector(ByteView frame, Depth depth) : depth_(depth), protocol_(open_frame(frame)) {}

void PacketDissector::describe(CapturedFrame& frame) {
    // The protocol's name doubles as the mark of a frame already described, so asking again does
    // not open it a second time.
    if (!frame.protocol.empty())
        return;
    const PacketDissector layers(frame.bytes);
    frame.protocol = protocol_name(layers.protocol());
    frame.summary = PacketSummary::of(layers);
}

std::string PacketDissector::source_of(ByteView frame) {
    return PacketDissector(frame, Depth::HEADERS).source();
}

std::string PacketDissector::destination_of(ByteView frame) {
    return PacketDissector(frame, Depth::HEADERS).destination();
}

bool PacketDissector::holds_ip(ByteView frame) {
    return PacketDissector(frame, Depth::HEADERS).ip.has_value();
}

bool PacketDissector::has_port(ByteView frame, uint16_t port) {
    return PacketDissector(frame, Depth::HEADERS).has_port(port);
}

bool PacketDissector::has_address(ByteView frame, IpAddress address) {
    return PacketDissector(frame, Depth::HEADERS).has_address(address);
}

Protocol PacketDissector::open_frame(ByteView frame) {
    if (!read(ethernet, frame))
        return Protocol::ETHERNET;
    // The type alone is not enough: a frame marked as ARP whose payload cannot be read as such
    // stays plain Ethernet.
    if (ethernet->type == EthernetFrame::TYPE_ARP && read(arp, ethernet->payload))
        return Protocol::ARP;
    if (ethernet->type == EthernetFrame::TYPE_IPV4 && read(ip, ethernet->payload))
        return open_ip();
    return Protocol::ETHERNET;
}

// Only a packet's first piece has the next header.
Protocol PacketDissector::open_ip() {
    if (ip->piece_offset() != 0)
        return Protocol::IPV4;
    if (ip->protocol == Ipv4Packet::ICMP && read(icmp, ip->payload))
        return Protocol::ICMP;
    if (ip->protocol == Ipv4Packet::UDP && read(udp, ip->payload))
        return open_udp();
    // Judged by this segment alone, so one that carries on a long HTTP reply from its middle
    // usually counts as TCP.
    if (ip->protocol == Ipv4Packet::TCP && read(tcp, ip->payload))
        return begins_like_http(tcp->payload) ? Protocol::HTTP : Protocol::TCP;
    return Protocol::IPV4;
}

Protocol PacketDissector::open_udp() {
    if (depth_ == Depth::HEADERS)
        return Protocol::UDP;
    // has_port() looks at the UDP ports, which are filled in by now. A message that does not parse
    // falls through to the next test, and in the end counts as plain UDP.
    if ((has_port(DhcpMessage::SERVER_PORT) || has_port(DhcpMessage::CLIENT_PORT)) && read(dhcp, udp->payload))
        return Protocol::DHCP;
    if (has_port(DnsMessage::PORT) && read(dns, udp->payload))
        return Protocol::DNS;
    if (has_port(NtpMessage::PORT) && read(ntp, udp->payload))
        return Protocol::NTP;
    return Protocol::UDP;
}

std::optional<PacketDissector::Ends> PacketDissector::ends() const {
    // A frame has one type, so IPv4 and ARP are never both filled in.
    if (ip)
        return Ends{ip->source, ip->destination};
    if (arp)
        return Ends{arp->sender, arp->target};
    return std::nullopt;
}

std::string PacketDissector::source() const {
    if (ends())
        return IPv4::text(ends()->source);
    // The card's address stands in when there is no IP address, and "?" when not even the Ethernet
    // header could be read.
    return ethernet ? ethernet->source.text() : "?";
}

std::string PacketDissector::destination() const {
    if (ends())
        return IPv4::text(ends()->destination);
    return ethernet ? ethernet->destination.text() : "?";
}

std::optional<PacketDissector::Ports> PacketDissector::ports() const {
    if (udp)
        return Ports{udp->source_port, udp->destination_port};
    if (tcp)
        return Ports{tcp->source_port, tcp->destination_port};
    return std::nullopt;
}

bool PacketDissector::has_port(uint16_t port) const {
    return ports() && ports()->include(port);
}

bool PacketDissector::has_address(IpAddress address) const {
    return ends() && (ends()->source == address || ends()->destination == address);
}

ByteView PacketDissector::dhcp_option(DhcpMessage::Code code) const {
    // Call it only when dhcp is filled in, as it is not tested here. The first option with the
    // code wins, and a missing one looks the same as an empty one.
    const auto option = std::ranges::find(dhcp->options, code, &DhcpMessage::Option::code);
    return option == dhcp->options.end() ? ByteView() : option->data;
}

uint32_t PacketDissector::dhcp_value(DhcpMessage::Code code) const {
    const ByteView data = dhcp_option(code);
    // The first four bytes in network order: 00 00 0e 10 is 3600. The answer 0 may mean a missing
    // option, a short one or a true 0.
    return data.size() < sizeof(uint32_t) ? 0 : NetBytes::u32(data, 0);
}

std::optional<DhcpMessage::Kind> PacketDissector::dhcp_kind() const {
    const ByteView data = dhcp_option(DhcpMessage::Code::KIND);
    // Any byte becomes a Kind, even one that has no name there.
    return data.empty() ? std::nullopt : std::optional(DhcpMessage::Kind{data[0]});
}
