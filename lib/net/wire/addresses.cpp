#include "lib/net/wire/addresses.h"

#include <algorithm>

#include <fmt/core.h>

#include "lib/base/text.h"

std::string IPv4::text(IpAddress address) {
    return fmt::format("{}.{}.{}.{}", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF);
}

std::optional<IpAddress> IPv4::parse(std::string_view text) {
    const auto parts = Text::split(text, ".");
    if (parts.size() != 4)
        return std::nullopt;
    IpAddress address = 0;
    for (const std::string& part : parts) {
        if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, Text::is_digit) || Text::to_i(part) > 0xFF)
            return std::nullopt;
        address = address << 8 | Text::to_i(part);
    }
    return address;
}

std::string MacAddress::text() const {
    return fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", at(0), at(1), at(2), at(3), at(4), at(5));
}
