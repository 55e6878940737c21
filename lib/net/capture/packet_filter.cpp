/*
 * Sorts the words of a filter line into conditions and tests frames against them. take_word()
 * files each lower-cased word under one condition or keeps it as the problem. matches() rules out
 * by problem and direction first, then has the frame described, because fits() compares the
 * protocol name that describe() puts into it.
 */
#include "lib/net/capture/packet_filter.h"

#include <algorithm>

#include "lib/base/text.h"

namespace {

constexpr std::string_view PROTOCOLS[] = {"arp", "ip", "icmp", "udp", "tcp", "dhcp", "dns", "ntp", "http"};
// The names of what travels over UDP and over TCP.
constexpr std::string_view UDP_FAMILY[] = {"UDP", "DHCP", "DNS", "NTP"}, TCP_FAMILY[] = {"TCP", "HTTP"};

// Of a described frame.
bool fits(std::string_view word, const CapturedFrame& frame) {
    if (word == "ip")
        return PacketDissector::holds_ip(frame.bytes);
    // A DNS frame carries the name DNS, not UDP, so the whole family counts as a match.
    if (word == "udp")
        return std::ranges::count(UDP_FAMILY, frame.protocol) > 0;
    if (word == "tcp")
        return std::ranges::count(TCP_FAMILY, frame.protocol) > 0;
    return Text::downcase(frame.protocol) == word;
}

constexpr std::string_view FILLER[] = {"port", "host", "and"};

} // namespace

PacketFilter::PacketFilter(std::string_view text) {
    for (const std::string& word : Text::words(Text::downcase(text)))
        take_word(word);
}

// Protocols add up, so "tcp http" asks for both, while a later port, address or direction replaces
// the earlier one. A number above 65535 is no port and goes on to the tests below.
void PacketFilter::take_word(const std::string& word) {
    if (std::ranges::count(PROTOCOLS, word) > 0)
        protocols_.push_back(word);
    else if (word == "in" || word == "out")
        direction_ = word == "in" ? CapturedFrame::Direction::INCOMING : CapturedFrame::Direction::OUTGOING;
    else if (std::ranges::all_of(word, Text::is_digit) && Text::to_i(word) <= UINT16_MAX)
        port_ = Text::to_i(word);
    else if (const auto address = IPv4::parse(word))
        address_ = address;
    else if (std::ranges::count(FILLER, word) == 0)
        problem_ = word;
}

bool PacketFilter::matches(CapturedFrame& frame) const {
    if (!problem_.empty() || (direction_ && frame.direction != *direction_))
        return false;
    PacketDissector::describe(frame);
    return std::ranges::all_of(protocols_, [&](const std::string& word) { return fits(word, frame); }) &&
           (!port_ || PacketDissector::has_port(frame.bytes, *port_)) &&
           (!address_ || PacketDissector::has_address(frame.bytes, *address_));
}
