#pragma once

#include <deque>
#include <string>
#include <string_view>

#include <fmt/core.h>

// The system's log: lines on the first serial port, of which the newest are also kept in memory.
namespace Serial {

constexpr size_t KEPT_LINES = 200;

void log(std::string_view text);

template <typename First, typename... Rest>
void log(fmt::format_string<const First&, const Rest&...> text, const First& first, const Rest&... rest) {
    log(fmt::format(text, first, rest...));
}

// Oldest first.
const std::deque<std::string>& lines();

} // namespace Serial
