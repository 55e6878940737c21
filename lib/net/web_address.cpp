#include "lib/net/web_address.h"

#include <algorithm>
#include <utility>

#include "lib/base/error.h"
#include "lib/base/text.h"

namespace {

// The address goes into the request as it is, where a blank or a line break would begin something else.
bool breaks_request(unsigned char byte) {
    return byte <= ' ' || byte == 0x7F;
}

} // namespace

WebAddress WebAddress::parse(std::string_view url) {
    if (url.starts_with("https://"))
        throw ArgumentError("Velmar speaks HTTP but not HTTPS (it has no TLS)");
    if (!url.starts_with(SCHEME) || std::ranges::any_of(url, breaks_request))
        throw ArgumentError("not a web address: {}", url);

    const std::string_view rest = url.substr(SCHEME.size());
    const size_t slash = rest.find('/');
    const auto authority = Text::split(rest.substr(0, slash), ":");
    if (authority.empty() || authority[0].empty())
        throw ArgumentError("no host in {}", url);
    const int64_t port = authority.size() > 1 ? Text::to_i(authority[1]) : DEFAULT_PORT;
    if (!std::in_range<uint16_t>(port))
        throw ArgumentError("not a web address: {}", url);
    return {authority[0], static_cast<uint16_t>(port), std::string(slash == rest.npos ? "/" : rest.substr(slash))};
}

std::string WebAddress::resolve(std::string_view location) const {
    if (!location.starts_with('/'))
        return std::string(location);
    return fmt::format("{}{}{}{}", SCHEME, host, port == DEFAULT_PORT ? "" : fmt::format(":{}", port), location);
}
