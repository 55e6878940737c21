#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "lib/base/bytes.h"

// Bytes as the network has them: numbers with the most significant byte first, and the Internet checksum.
namespace NetBytes {

inline uint16_t u16(ByteView bytes, size_t offset) {
    return Bytes::read_be<uint16_t>(bytes, offset);
}

inline uint32_t u32(ByteView bytes, size_t offset) {
    return Bytes::read_be<uint32_t>(bytes, offset);
}

// As much of a range as lies inside.
inline ByteView clip(ByteView bytes, size_t offset, size_t count = SIZE_MAX) {
    offset = std::min(offset, bytes.size());
    return bytes.subspan(offset, std::min(count, bytes.size() - offset));
}

inline void push(ByteVector& bytes, ByteView more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

template <std::unsigned_integral Word>
void push(ByteVector& bytes, Word word) {
    for (size_t i = sizeof(Word); i-- > 0;)
        bytes.push_back(static_cast<uint8_t>(word >> 8 * i));
}

template <std::unsigned_integral Word>
void pull(ByteView& rest, Word& word) {
    word = Bytes::read_be<Word>(rest, 0);
    rest = rest.subspan(sizeof(Word));
}

template <size_t SIZE>
void pull(ByteView& rest, std::array<uint8_t, SIZE>& field) {
    std::ranges::copy(rest.first<SIZE>(), field.begin());
    rest = rest.subspan(SIZE);
}

// A header's layout is a std::tie of its fields in the order of the wire, each as wide as its type. The one layout
// serves both for reading and for writing.
template <typename... Fields>
using Layout = std::tuple<Fields&...>;

// Fills the fields and answers the bytes behind them; nothing if the header does not fit.
template <typename... Fields>
std::optional<ByteView> unpack(ByteView bytes, Layout<Fields...> layout) {
    if (bytes.size() < (sizeof(Fields) + ...))
        return std::nullopt;
    std::apply([&](Fields&... fields) { (pull(bytes, fields), ...); }, layout);
    return bytes;
}

template <typename... Fields>
ByteVector pack(Layout<Fields...> layout, ByteView rest = {}) {
    ByteVector bytes;
    bytes.reserve((sizeof(Fields) + ...) + rest.size());
    std::apply([&](Fields&... fields) { (push(bytes, fields), ...); }, layout);
    push(bytes, rest);
    return bytes;
}

// Adds the bytes up as 16-bit words, a last odd one as a high half. The carries are left for checksum() to fold in.
uint64_t sum(ByteView bytes, uint64_t so_far = 0);
// RFC 1071. It is 0 for the sum over a message that holds its correct checksum.
uint16_t checksum(uint64_t sum);

// One character for each byte: itself if it is printable ASCII, else a dot.
std::string printable(ByteView bytes);

} // namespace NetBytes
