#pragma once

#include <cstdint>
#include <string>

// An "http://" address, taken apart.
struct WebAddress {
    static constexpr std::string_view SCHEME = "http://";
    static constexpr uint16_t DEFAULT_PORT = 80;

    std::string host;
    uint16_t port = DEFAULT_PORT;
    std::string path = "/"; // with its query

    // ArgumentError, with a message for the user, if it cannot be fetched.
    static WebAddress parse(std::string_view url);

    // Where a redirect from here leads: a location that begins with "/" is a path on this server.
    std::string resolve(std::string_view location) const;
};
