#pragma once

#include <string>
#include <string_view>

// The packing of the X-ray's blobs. A chunk is a run of tokens: a control byte below LITERAL_LIMIT is followed by that
// many bytes plus one, and any other by the 16-bit distance from which earlier output is repeated.
namespace XrayPack {

constexpr size_t LITERAL_LIMIT = 128;
constexpr size_t MIN_REPEAT = 4, MAX_REPEAT = 255 - LITERAL_LIMIT + MIN_REPEAT;
constexpr size_t MAX_DISTANCE = 0xFFFF;

std::string pack(std::string_view bytes);
// Raises IndexError if a token is cut short or reaches outside the output so far.
std::string unpack(std::string_view packed);

} // namespace XrayPack
