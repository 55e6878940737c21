#pragma once

#include <string_view>

#include "lib/gfx/color.h"

// What a frame is called: the innermost protocol whose header it holds whole.
enum class Protocol { ETHERNET, ARP, IPV4, ICMP, UDP, TCP, DHCP, DNS, NTP, HTTP };

std::string_view protocol_name(Protocol protocol);
// The colour in which lists of frames show it, also by its name; a name that is none is dim.
Color protocol_color(Protocol protocol);
Color protocol_color(std::string_view name);
