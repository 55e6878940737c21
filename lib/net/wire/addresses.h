#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An IPv4 address, with the first part of its dotted form in the top byte.
using IpAddress = uint32_t;

namespace IPv4 {

constexpr IpAddress NONE = 0, BROADCAST = 0xFFFFFFFF;

std::string text(IpAddress address);
// Four decimal parts of at most three digits; dots at the end do not count.
std::optional<IpAddress> parse(std::string_view text);

} // namespace IPv4

// A network card's address on the Ethernet, in the order of the wire.
struct MacAddress : std::array<uint8_t, 6> {
    static const MacAddress BROADCAST;

    std::string text() const;
};

inline constexpr MacAddress MacAddress::BROADCAST{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
