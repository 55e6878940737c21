#pragma once

#include <string>
#include <string_view>

// RFC 4648's encoding for web addresses. It writes no padding, and reads both alphabets with padding anywhere.
namespace Base64Url {

std::string encode(std::string_view bytes);
bool is_valid(std::string_view encoded);
// Skips whatever is no digit.
std::string decode(std::string_view encoded);

} // namespace Base64Url
