#pragma once

#include <map>
#include <optional>
#include <string>

// What a web server sent, from its status line up to the close of the connection.
struct HttpAnswer {
    static constexpr int OK = 200;

    int status = 0;
    std::map<std::string, std::string> headers; // by their names in lower case
    std::string body;                           // unchunked
    // The connection closed before the length the headers gave, or before a chunked body's last chunk.
    bool cut_short = false;

    static std::optional<HttpAnswer> parse(std::string_view text);

    // The location, if this is a redirect that names one.
    std::optional<std::string> redirect() const;
};
