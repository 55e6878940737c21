/*
 * Feeds handmade Ethernet frames to the packet dissector and compares its summaries, detailed
 * sections, hex dump and filter verdicts with exact text. The protocol helpers wrap their messages
 * through FakeLan, some of them by way of udp(), and with() and sized() then damage or cut the
 * finished bytes. Offsets count from the start of the frame: 14 bytes of Ethernet, IPv4 from 14
 * and its payload from 34, so what UDP carries begins at 42.
 */
#include <gmock/gmock.h>

#include "lib/base/text.h"
#include "lib/gfx/theme.h"
#include "lib/net/capture/packet_detail.h"
#include "lib/net/capture/packet_filter.h"
#include "lib/net/capture/packet_summary.h"
#include "tests/support/lan/fake_lan.h"

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::SizeIs;
using Code = DhcpMessage::Code;

constexpr IpAddress OURS = FakeLan::OURS, GATEWAY = FakeLan::GATEWAY;

ByteVector arp(uint16_t operation) {
    return FakeLan::frame(
        ArpPacket{.operation = operation, .sender_mac = FakeLan::PEER_MAC, .sender = GATEWAY, .target = OURS});
}

ByteVector icmp(uint8_t type, size_t filling = 0) {
    return FakeLan::frame(GATEWAY, IcmpMessage{type, 1, 0, 9, 7, ByteVector(filling, 1)});
}

ByteVector udp(uint16_t from, uint16_t to, const ByteVector& payload) {
    return FakeLan::frame(GATEWAY, UdpPacket{from, to, 0, 0, payload});
}

ByteVector tcp(uint8_t flags, std::string_view data = "", const ByteVector& options = {}) {
    return FakeLan::frame(GATEWAY, TcpSegment{80, 49152, 7, 101, 0, flags, 8192, 0, 0, options, Bytes::of(data)});
}

ByteVector dhcp(uint8_t kind, std::vector<DhcpMessage::Option> options = {}) {
    options.push_back({Code::KIND, {kind}});
    return udp(67, 68,
               DhcpMessage{.operation = 2, .transaction = 0xAB, .your_address = OURS, .options = options}.encode());
}

ByteVector dns(const std::vector<IpAddress>& addresses, int error = 0) {
    return udp(53, 9, FakeLan::dns_answer(*DnsMessage::question(0x1234, "one.two"), addresses, error));
}

// The twelve header bytes announce one question and nothing else, and the name starts right behind
// them at offset 12. A compression pointer of 0xC0, 12 therefore points at the name itself. The
// caller's bytes may also run on into the type, or stop short of it.
ByteVector dns_question(const ByteVector& name) {
    ByteVector message{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    NetBytes::push(message, name);
    return udp(9, 53, message);
}

ByteVector ntp(uint8_t first, uint32_t seconds = 0) {
    return udp(123, 9, NtpMessage{.version_and_mode = first, .stratum = 2, .sent_seconds = seconds}.encode());
}

// Checksums are not made anew, so a changed byte leaves a wrong sum behind where one covers it. An
// offset past the end throws from at().
ByteVector with(ByteVector frame, size_t offset, uint8_t byte) {
    frame.at(offset) = byte;
    return frame;
}

ByteVector sized(ByteVector frame, size_t size) {
    frame.resize(size);
    return frame;
}

CapturedFrame captured(ByteVector bytes) {
    return {42, 12'345'678, CapturedFrame::Direction::INCOMING, std::move(bytes)};
}

// From the first line with that label on, without the label column.
std::vector<std::string> section(const ByteVector& frame, std::string_view label) {
    std::vector<std::string> texts;
    // Only a section's first line has a label, so once one has matched, the rest are taken unseen,
    // those of later sections too.
    for (const std::string& line : PacketDetail::lines(captured(frame)))
        if (!texts.empty() || line.starts_with(label))
            texts.push_back(line.substr(PacketDetail::LABEL));
    return texts;
}

TEST(Dissector, NamesAndSumsUpEveryKindOfFrame) {
    // Many cases sit one step from a limit. ARP fills 42 bytes, so 41 fall back to the Ethernet
    // type; 0x44 claims an IPv4 header of 4 words, under the least of 5; 0x60 claims 24 bytes of
    // TCP header where 20 arrived; 239 bytes are plain UDP and 240 are DHCP. Where the two ports
    // suggest two protocols, DHCP goes before DNS and DNS before NTP. Byte 70 is the low half of
    // the first answer's type: 5 makes it an alias, so the address comes from the second record.
    const std::pair<ByteVector, std::string> cases[] = {
        {ByteVector(13), "Ethernet too short to be a frame"},
        {FakeLan::frame(0x86DD, ByteView()), "Ethernet type 0x86dd"},
        {sized(arp(1), 41), "Ethernet type 0x0806"},
        {with(icmp(8), 14, 0x44), "Ethernet type 0x0800"},
        {arp(1), "ARP Who has 10.0.2.15? Tell 10.0.2.2"},
        {arp(2), "ARP 10.0.2.2 is at 02:00:0a:1b:2c:3d"},
        {arp(3), "ARP operation 3"},
        {with(icmp(8), 21, 1), "IPv4 a later piece of a packet in pieces"},
        {sized(icmp(8), 41), "IPv4 protocol 1, 7 bytes"},
        {with(tcp(0), 46, 0x60), "IPv4 protocol 6, 20 bytes"},
        {icmp(8, 56), "ICMP Ping, sequence 7, 56 bytes"},
        {sized(icmp(0), 60), "ICMP Ping answer, sequence 7, 0 bytes"},
        {icmp(3), "ICMP Cannot be reached, code 1"},
        {icmp(5), "ICMP type 5, code 1"},
        {udp(9, 53, ByteVector(11)), "UDP port 9 → 53, 11 bytes"},
        {udp(68, 67, ByteVector(239)), "UDP port 68 → 67, 239 bytes"},
        {tcp(0x12), "TCP 80 → 49152  SYN ACK, seq 7, ack 101, window 8192"},
        {tcp(0xC0, "GET"), "TCP 80 → 49152  no flags, seq 7, window 8192, 3 bytes"},
        {tcp(0x18, "GET /\x01 HTTP/1.0\r\nHost"), "HTTP 80 → 49152  GET /. HTTP/1.0"},
        {udp(67, 53, ByteVector(240)), "DHCP a message without a kind"},
        {dhcp(2), "DHCP Offer: you may have 10.0.2.15"},
        {dhcp(3, {{Code::WANTED_ADDRESS, {1, 2, 3}}}), "DHCP Request: I would like 0.0.0.0"},
        {dhcp(5), "DHCP Acknowledge: 10.0.2.15 is yours"},
        {udp(53, 123, ByteVector(48)), "DNS Question: nothing?"},
        {dns_question({1, 'a', 2, 7, 'B', 0, 0, 28}), "DNS Question: the IPv6 address of a..B?"},
        {dns_question({0xC0, 12}), "DNS Question: record 0 of .?"},
        {dns_question({1, 'a', 0xC0, 12}), "DNS Question: record 0 of a.a.a.a.a.a.a.a?"},
        {dns_question({9, 'c', 'u', 't'}), "DNS Question: record 0 of cut?"},
        {dns({}, 2), "DNS Answer: error 2 about one.two"},
        {dns({}, 3), "DNS Answer: there is no one.two"},
        {dns({GATEWAY}), "DNS Answer: one.two is 10.0.2.2"},
        {with(dns({1, GATEWAY}), 70, 5), "DNS Answer: one.two is 10.0.2.2 (2 records)"},
        {sized(dns({GATEWAY}), 82), "DNS Answer: one.two has no address (1 records)"},
        {ntp(0x23), "NTP Question: what time is it?"},
        {ntp(0x24, 2208988800), "NTP Answer: it is 1970-01-01 00:00:00 UTC"},
        {ntp(0x24), "NTP Answer: it is no time"},
        {ntp(0x25), "NTP mode 5"},
    };
    for (const auto& [bytes, expected] : cases) {
        const PacketDissector frame(bytes);
        EXPECT_EQ(fmt::format("{} {}", protocol_name(frame.protocol()), PacketSummary::of(frame)), expected);
    }
    EXPECT_EQ(PacketDissector(ByteVector(13)).source(), "?");
    EXPECT_EQ(PacketDissector(sized(arp(1), 41)).destination(), "52:54:00:12:34:56");
}

TEST(Dissector, DescribesAFrameOnceWhenAFilterOrAReaderFirstNeedsIt) {
    CapturedFrame frame = captured(arp(1)), stopped = frame;
    // The direction alone rules this frame out, so it goes undescribed and its protocol stays
    // empty.
    EXPECT_FALSE(PacketFilter("out").matches(stopped));
    EXPECT_EQ(stopped.protocol, "");
    EXPECT_TRUE(PacketFilter("").matches(frame));
    EXPECT_EQ(frame.protocol, "ARP");
    EXPECT_EQ(frame.summary, "Who has 10.0.2.15? Tell 10.0.2.2");
    frame.summary = "said before";
    PacketDissector::describe(frame);
    EXPECT_EQ(frame.summary, "said before");
    EXPECT_TRUE(PacketFilter("arp 10.0.2.15").matches(frame));
    EXPECT_EQ(PacketDissector::source_of(frame.bytes), "10.0.2.2");
    EXPECT_EQ(PacketDissector::destination_of(dhcp(2)), "10.0.2.15");
    EXPECT_EQ(protocol_color("DNS"), Theme::BLUE);
    EXPECT_EQ(protocol_color("dns"), Theme::DIM);
}

TEST(Detail, ExplainsTheLowerLayers) {
    EXPECT_THAT(PacketDetail::lines(captured(icmp(8, 3))),
                ElementsAre("Frame     number 42, received 12.345 s after boot, 45 bytes",
                            "Ethernet  02:00:0a:1b:2c:3d → 52:54:00:12:34:56", "          type 0x0800, IPv4",
                            "IPv4      10.0.2.2 → 10.0.2.15, 31 bytes with a header of 20",
                            "          packet 0, 64 hops left, protocol 1 (ICMP)",
                            "          in one piece, and must stay so (do not fragment)",
                            "          header checksum 0x22ce, correct", "ICMP      Ping (type 8, code 1)",
                            "          identifier 9, sequence 7, 3 bytes of filling",
                            "          checksum 0xf5ed, correct"));
    EXPECT_THAT(section(arp(1), "ARP"),
                ElementsAre("a question: which card has the target address?", "sender  10.0.2.2 at 02:00:0a:1b:2c:3d",
                            "target  10.0.2.15 at 00:00:00:00:00:00"));
    // The offset field counts in steps of 8 bytes: 185 * 8 = 1480. The header checksum does not
    // know of the changed byte, hence WRONG.
    EXPECT_THAT(section(with(icmp(8), 21, 185), "IPv4"),
                ElementsAre(testing::_, testing::_, "a later piece of a packet, from byte 1480 on", EndsWith("WRONG")));
    EXPECT_THAT(section(ByteVector(13), "Frame"), SizeIs(1));
}

TEST(Detail, JudgesAChecksumOnlyOverAWholeMessage) {
    const ByteVector datagram = udp(1, 2, {1, 2, 3});
    // The datagram fills 45 bytes. Byte 59 is padding behind it and outside the sum; byte 44 is
    // its last byte of data; byte 33 ends the target's IPv4 address, which the UDP sum takes in as
    // well. With 0x20 in byte 20 more pieces are to follow, and zeros in bytes 40 and 41 mean that
    // no sum was sent.
    const std::pair<ByteVector, std::string> cases[] = {
        {with(sized(datagram, 60), 59, 0xEE), ", correct"},
        {with(datagram, 44, 9), ", WRONG"},
        {with(datagram, 33, 9), ", WRONG"},
        {sized(datagram, 44), ", not checked: the frame is cut short"},
        {with(datagram, 20, 0x20), ", not checked: the packet is in pieces"},
        {with(with(datagram, 40, 0), 41, 0), "no checksum (UDP allows that)"}};
    for (const auto& [frame, ending] : cases)
        EXPECT_THAT(section(frame, "UDP").back(), EndsWith(ending));
}

TEST(Detail, ExplainsWhatUdpCarries) {
    // The netmask has three bytes instead of four and gets no line; of two gateways the first is
    // shown.
    EXPECT_THAT(section(dhcp(5, {{Code::NETMASK, {255, 255, 255}},
                                 {Code::GATEWAY, {10, 0, 2, 2, 10, 0, 2, 9}},
                                 {Code::LEASE_SECONDS, {255, 255, 255, 255}}}),
                        "DHCP"),
                ElementsAre("Acknowledge: 10.0.2.15 is yours", "from a server, transaction 0x000000ab",
                            "your address  10.0.2.15", "client's card 00:00:00:00:00:00", "gateway       10.0.2.2",
                            "valid for     4294967295 s"));
    // The answers start at byte 67 and take 16 bytes each, so 70 and 86 are in the types of the
    // first two. The first one's address, 0xC0100000, is then read as a name: the pointer 0xC010
    // leads to offset 16 of the message, where the label two starts.
    EXPECT_THAT(section(with(with(dns({0xC0100000, 0, GATEWAY}, 2), 70, 5), 86, 16), "DNS"),
                ElementsAre("answer number 0x1234, flags 0x8182", "asks for the address of one.two", "error 2",
                            "one.two: the other name two, good for 60 s", "one.two: the text, 4 bytes, good for 60 s",
                            "one.two: the address 10.0.2.2, good for 60 s"));
    EXPECT_THAT(section(dns(std::vector<IpAddress>(20)), "DNS"), SizeIs(2 + 8));
    EXPECT_EQ(section(ntp(0x24), "NTP").at(1), "version 4, 2 steps from an atomic clock (stratum)");
}

TEST(Detail, ExplainsTcpAndTheHeadOfHttp) {
    // The options take 16 bytes: 5 * 256 + 180 = 1460 is the segment size, the single 1 is filling
    // and gets no line, and the last option claims 9 bytes where 4 are left, which ends the list.
    EXPECT_THAT(
        section(tcp(0x12, "", {2, 4, 5, 180, 1, 3, 3, 7, 4, 2, 5, 2, 8, 9, 0, 0}), "TCP"),
        ElementsAre("port 80 → 49152, flags SYN ACK", "agrees to open the connection",
                    "sequence 7, confirms all before 101", "window 8192 bytes, header 36 bytes, 0 bytes of data",
                    "option: segments of at most 1460 bytes", "option: window scaled by 7 bits",
                    "option: selective acknowledgement allowed", "option: kind 5, 2 bytes", EndsWith(", correct")));
    // Lines may end in CR LF, or in LF or CR alone. One of 150 characters is broken after 100, and
    // the empty line ends the head, so the body is not shown.
    EXPECT_THAT(section(tcp(0x18, "HTTP/1.0 200\r\nA: 1\n" + std::string(150, 'b') + "\rC\r\n\r\nbody"), "HTTP"),
                ElementsAre("HTTP/1.0 200", "A: 1", SizeIs(100), SizeIs(50), "C"));
    EXPECT_THAT(section(tcp(0x18, Text::repeat("GET x\r\n", 15)), "HTTP"), SizeIs(12));
}

TEST(Detail, DumpsSixteenBytesALine) {
    EXPECT_THAT(PacketDetail::hex_dump(Bytes::of("0123456789abcde\x7f~")),
                ElementsAre("0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 7f  0123456789abcde.",
                            "0010  7e                                                ~"));
}

TEST(Filter, LetsThroughWhatFitsEveryWord) {
    const std::vector<ByteVector> frames{arp(1), icmp(8), dns({}), ntp(0x23), tcp(0x10), tcp(0x18, "GET "), {}};
    // One digit stands for each frame, in the order above; the empty frame passes only where no
    // word asks about its contents. Two protocols must both fit, so tcp udp lets nothing through,
    // while a later port or direction replaces an earlier one: 80 port 9 means port 9. An unknown
    // word stops every frame.
    const std::pair<std::string_view, std::string> cases[] = {
        {"  and ", "1111111"}, {"arp", "1000000"},       {"ip", "0111110"},        {"udp", "0011000"},
        {"DNS", "0010000"},    {"tcp", "0000110"},       {"tcp http", "0000010"},  {"tcp udp", "0000000"},
        {"0080", "0000110"},   {"80 port 9", "0011000"}, {"10.0.2.15", "1111110"}, {"host 10.0.2.3", "0000000"},
        {"out in", "1111111"}, {"in out", "0000000"},    {"arp what", "0000000"}};
    for (const auto& [words, expected] : cases) {
        std::string passed;
        for (const ByteVector& bytes : frames) {
            CapturedFrame frame = captured(bytes);
            passed += PacketFilter(words).matches(frame) ? '1' : '0';
        }
        EXPECT_EQ(passed, expected) << words;
    }
    EXPECT_EQ(PacketFilter("dns foo BAR 65535").problem(), "bar");
    // The long number is 2 to the power of 64 plus 80: if it wrapped round, it would pass for port
    // 80.
    for (const std::string_view word : {"65536", "18446744073709551696", "ipv4", "dns,"})
        EXPECT_EQ(PacketFilter(word).problem(), word);
}

} // namespace
