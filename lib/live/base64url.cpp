#include "lib/live/base64url.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Base64Url {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char PADDING = '=';
constexpr int DIGIT_BITS = 6, BYTE_BITS = 8;

std::optional<uint32_t> digit(char byte) {
    const size_t value = ALPHABET.find(byte == '+' ? '-' : byte == '/' ? '_' : byte);
    return value == std::string_view::npos ? std::nullopt : std::optional<uint32_t>(value);
}

} // namespace

std::string encode(std::string_view bytes) {
    std::string encoded;
    uint32_t bits = 0;
    int held = 0;
    for (const char byte : bytes) {
        bits = bits << BYTE_BITS | static_cast<uint8_t>(byte);
        for (held += BYTE_BITS; held >= DIGIT_BITS; held -= DIGIT_BITS)
            encoded += ALPHABET[bits >> (held - DIGIT_BITS) & 63];
    }
    if (held > 0)
        encoded += ALPHABET[bits << (DIGIT_BITS - held) & 63];
    return encoded;
}

// One digit alone carries less than a byte.
bool is_valid(std::string_view encoded) {
    const auto digits = std::ranges::count_if(encoded, [](char byte) { return digit(byte).has_value(); });
    return digits + std::ranges::count(encoded, PADDING) == std::ssize(encoded) && digits % 4 != 1;
}

std::string decode(std::string_view encoded) {
    std::string bytes;
    uint32_t bits = 0;
    int held = 0;
    for (const char byte : encoded) {
        if (const auto value = digit(byte)) {
            bits = bits << DIGIT_BITS | *value;
            if ((held += DIGIT_BITS) >= BYTE_BITS)
                bytes += static_cast<char>(bits >> (held -= BYTE_BITS));
        }
    }
    return bytes;
}

} // namespace Base64Url
