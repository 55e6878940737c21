#pragma once

#include <optional>

#include "lib/net/capture/packet_dissector.h"

// A line of words that says which frames to show: protocols, a direction, a port and an address, in any order and case.
// A frame must fit all of them. A filter with a word that it does not know lets nothing through.
class PacketFilter {
public:
    static constexpr std::string_view WORDS = "arp ip icmp udp tcp dhcp dns ntp http, in, out, a port, an address";

    explicit PacketFilter(std::string_view text = "");

    // The last word that it did not know; empty if there was none.
    const std::string& problem() const { return problem_; }
    // Describes a frame that it lets past the direction.
    bool matches(CapturedFrame& frame) const;

private:
    void take_word(const std::string& word);

    std::vector<std::string> protocols_;
    std::optional<CapturedFrame::Direction> direction_;
    std::optional<uint16_t> port_;
    std::optional<IpAddress> address_;
    std::string problem_;
};
