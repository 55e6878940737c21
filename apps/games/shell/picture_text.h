#pragma once

#include <bit>
#include <span>
#include <string>
#include <string_view>

#include "lib/gfx/color.h"

// The stored form of the games' pictures: the palette indices of the pixels, row by row, as one stream of bits written
// in Base64 digits. A palette's size is a power of two: with 64 colours a digit is a pixel, with 16 two digits are
// three pixels. The build's tools encode and the system decodes.
namespace PictureText {

constexpr std::string_view DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int DIGIT_BITS = 6, LAST_DIGIT = 63;

// A digit's value. Any other byte reads as the last digit.
constexpr int six(char digit) {
    if (digit >= 'A' && digit <= 'Z')
        return digit - 'A';
    if (digit >= 'a' && digit <= 'z')
        return digit - 'a' + 26;
    if (digit >= '0' && digit <= '9')
        return digit - '0' + 52;
    return digit == '+' ? 62 : LAST_DIGIT;
}

// The text is filled up to whole pairs of digits.
inline std::string encode(std::span<const uint8_t> indices, size_t palette_size) {
    const int index_bits = std::countr_zero(palette_size);
    std::string text;
    uint32_t stream = 0;
    int waiting = 0;
    for (size_t next = 0; next < indices.size() || waiting > 0 || text.size() % 2 != 0; ++next) {
        stream = stream << index_bits | (next < indices.size() ? indices[next] : 0);
        for (waiting += index_bits; waiting >= DIGIT_BITS; waiting -= DIGIT_BITS)
            text += DIGITS[stream >> (waiting - DIGIT_BITS) & LAST_DIGIT];
    }
    return text;
}

// Sets as many of the pixels as the text holds.
inline void decode(std::string_view text, std::span<const Color> palette, std::span<Color> pixels) {
    const int index_bits = std::countr_zero(palette.size());
    auto pixel = pixels.begin();
    uint32_t stream = 0;
    int waiting = 0;
    for (const char digit : text) {
        stream = stream << DIGIT_BITS | six(digit);
        for (waiting += DIGIT_BITS; waiting >= index_bits; waiting -= index_bits) {
            if (pixel == pixels.end())
                return;
            *pixel++ = palette[stream >> (waiting - index_bits) & (palette.size() - 1)];
        }
    }
}

} // namespace PictureText
