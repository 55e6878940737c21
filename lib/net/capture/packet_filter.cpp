#include "lib/net/capture/packet_filter.h"

#include <algorithm>

#include "lib/base/text.h"

namespace {

template <auto LAYER>
bool holds(const PacketDissector& frame) {
    return (frame.*LAYER).has_value();
}

bool holds_http(const PacketDissector& frame) {
    return frame.protocol() == Protocol::HTTP;
}

struct ProtocolWord {
    std::string_view word;
    bool (*fits)(const PacketDissector&);
};

constexpr ProtocolWord PROTOCOLS[] = {
    {"arp", holds<&PacketDissector::arp>},
    {"ip", holds<&PacketDissector::ip>},
    {"icmp", holds<&PacketDissector::icmp>},
    {"udp", holds<&PacketDissector::udp>},
    {"tcp", holds<&PacketDissector::tcp>},
    {"dhcp", holds<&PacketDissector::dhcp>},
    {"dns", holds<&PacketDissector::dns>},
    {"ntp", holds<&PacketDissector::ntp>},
    {"http", holds_http},
};
constexpr std::string_view FILLER[] = {"port", "host", "and"};

} // namespace

PacketFilter::PacketFilter(std::string_view text) {
    for (const std::string& word : Text::words(Text::downcase(text)))
        take_word(word);
}

void PacketFilter::take_word(const std::string& word) {
    if (const auto known = std::ranges::find(PROTOCOLS, word, &ProtocolWord::word); known != std::end(PROTOCOLS))
        protocols_.push_back(known->fits);
    else if (word == "in" || word == "out")
        direction_ = word == "in" ? CapturedFrame::Direction::INCOMING : CapturedFrame::Direction::OUTGOING;
    else if (std::ranges::all_of(word, Text::is_digit) && Text::to_i(word) <= UINT16_MAX)
        port_ = Text::to_i(word);
    else if (const auto address = IPv4::parse(word))
        address_ = address;
    else if (std::ranges::count(FILLER, word) == 0)
        problem_ = word;
}

bool PacketFilter::matches(const CapturedFrame& frame) const {
    if (!problem_.empty() || (direction_ && frame.direction != *direction_))
        return false;
    if (protocols_.empty() && !port_ && !address_)
        return true;
    const PacketDissector layers(frame.bytes);
    return std::ranges::all_of(protocols_, [&](Test fits) { return fits(layers); }) &&
           (!port_ || layers.has_port(*port_)) && (!address_ || layers.has_address(*address_));
}
