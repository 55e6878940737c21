// Any bytes, as a frame and as what a frame carries, whole and cut short, give valid text. They are a filter too.

#include "lib/base/utf8.h"
#include "lib/net/capture/packet_detail.h"
#include "lib/net/capture/packet_filter.h"
#include "lib/net/capture/packet_summary.h"
#include "tests/support/lan/fake_lan.h"

namespace {

// Puts one frame through the filter, the description and the detail lines, and traps if any text
// gathered on the way is empty, is not valid UTF-8 or holds a line break.
void explain(ByteView bytes, const PacketFilter& filter) {
    CapturedFrame frame{1, 0, CapturedFrame::Direction::INCOMING, {bytes.begin(), bytes.end()}};
    filter.matches(frame);
    PacketDissector::describe(frame);
    const PacketDissector layers(frame.bytes);
    auto texts = PacketDetail::lines(frame);
    texts.insert(texts.end(), {PacketSummary::of(layers), layers.source(), layers.destination(), frame.summary,
                               PacketDissector::source_of(frame.bytes), PacketDissector::destination_of(frame.bytes)});
    for (const std::string& text : texts)
        if (text.empty() || !Utf8::is_valid(text) || text.find('\n') != text.npos)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView bytes(data, size);
    // The first 40 bytes serve as the filter's text as well as the start of the frame, and one
    // filter is used on all the frames.
    const PacketFilter filter(Bytes::as_text(NetBytes::clip(bytes, 0, 40)));
    PacketDetail::hex_dump(NetBytes::clip(bytes, 0, 40));

    // The raw bytes come first. The frames after them have well-formed headers around the same
    // bytes, so that the readers of the inner protocols are reached.
    std::vector<ByteVector> frames{{bytes.begin(), bytes.end()}};
    for (const uint8_t protocol : {Ipv4Packet::ICMP, Ipv4Packet::TCP})
        frames.push_back(FakeLan::frame({.protocol = protocol}, bytes));
    for (const uint16_t port : {DnsMessage::PORT, DhcpMessage::SERVER_PORT, NtpMessage::PORT})
        frames.push_back(FakeLan::frame(FakeLan::GATEWAY, UdpPacket{port, 1, 0, 0, bytes}));
    frames.push_back(FakeLan::frame(FakeLan::GATEWAY, UdpPacket{67, 68, 0, 0, FakeLan::dhcp_answer(bytes)}));
    for (const ByteVector& frame : frames) {
        explain(frame, filter);
        // The last input byte sets the cut in 256ths: 64 keeps 25 bytes of a frame of 100, 0 keeps
        // none. An empty input has no last byte, hence the test of size.
        explain(NetBytes::clip(frame, 0, size == 0 ? 0 : bytes.back() * frame.size() / 256), filter);
    }
    return 0;
}
