/*
 * Views text as bytes and back without copying, and moves unsigned words of the width the caller
 * names between a buffer and a number. Both reads and writes go through require before they touch
 * a byte, so a failed write leaves the buffer as it was.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lib/base/error.h"

using ByteView = std::span<const uint8_t>;
using ByteSpan = std::span<uint8_t>;
using ByteVector = std::vector<uint8_t>;

// Numbers in byte buffers, in either order. Reaching past the end raises IndexError.
namespace Bytes {

inline ByteView of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view as_text(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether `count` bytes from `offset` on lie inside.
constexpr bool holds(ByteView bytes, size_t offset, size_t count) {
    // The offset is compared first, so the subtraction cannot wrap, as offset + count could. In 10
    // bytes, offset 8 takes a count up to 2.
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

inline void require(ByteView bytes, size_t offset, size_t count) {
    if (!holds(bytes, offset, count))
        throw IndexError("{} bytes at {} lie outside {} bytes", count, offset, bytes.size());
}

template <std::unsigned_integral Word>
Word read_le(ByteView bytes, size_t offset) {
    require(bytes, offset, sizeof(Word));
    uint64_t word = 0;
    // Testing before the decrement lets an unsigned index stop after 0. The bytes 34 12 give 0x12,
    // then 0x1234.
    for (size_t i = sizeof(Word); i-- > 0;)
        word = word << 8 | bytes[offset + i];
    return static_cast<Word>(word);
}

template <std::unsigned_integral Word>
Word read_be(ByteView bytes, size_t offset) {
    require(bytes, offset, sizeof(Word));
    uint64_t word = 0;
    for (size_t i = 0; i < sizeof(Word); ++i)
        word = word << 8 | bytes[offset + i];
    return static_cast<Word>(word);
}

// type_identity_t blocks deduction, so the caller must spell out the width to be written.
template <std::unsigned_integral Word>
void write_le(ByteSpan bytes, size_t offset, std::type_identity_t<Word> word) {
    require(bytes, offset, sizeof(Word));
    for (size_t i = 0; i < sizeof(Word); ++i)
        bytes[offset + i] = static_cast<uint8_t>(word >> 8 * i);
}

template <std::unsigned_integral Word>
void write_be(ByteSpan bytes, size_t offset, std::type_identity_t<Word> word) {
    require(bytes, offset, sizeof(Word));
    for (size_t i = 0; i < sizeof(Word); ++i)
        bytes[offset + i] = static_cast<uint8_t>(word >> 8 * (sizeof(Word) - 1 - i));
}

} // namespace Bytes
