/*
 * Gives each protocol its display name and colour from one table, found by position for the enum
 * and by search for a name.
 */
#include "lib/net/capture/protocol.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/gfx/theme.h"

namespace {

struct Look {
    std::string_view name;
    Color color;
};

// Rows stand in the order of Protocol, whose ordinal picks the row; a new protocol needs its row
// at the same place.
constexpr Look LOOKS[] = {
    {"Ethernet", Theme::DIM}, {"ARP", Theme::YELLOW},   {"IPv4", Theme::DIM},    {"ICMP", Theme::GREEN},
    {"UDP", Theme::TEXT},     {"TCP", Theme::TEXT},     {"DHCP", Theme::ORANGE}, {"DNS", Theme::BLUE},
    {"NTP", Theme::TEXT},     {"HTTP", Theme::ACCENT2},
};

} // namespace

std::string_view protocol_name(Protocol protocol) {
    return LOOKS[ordinal(protocol)].name;
}

Color protocol_color(Protocol protocol) {
    return LOOKS[ordinal(protocol)].color;
}

Color protocol_color(std::string_view name) {
    const auto look = std::ranges::find(LOOKS, name, &Look::name);
    return look == std::end(LOOKS) ? Theme::DIM : look->color;
}
