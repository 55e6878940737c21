/*
 * Computes the Internet checksum and makes raw bytes printable.
 */
#include "lib/net/wire/net_bytes.h"

namespace NetBytes {

uint64_t sum(ByteView bytes, uint64_t so_far) {
    size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2)
        so_far += bytes[at] << 8 | bytes[at + 1];
    return at < bytes.size() ? so_far + (bytes[at] << 8) : so_far;
}

uint16_t checksum(uint64_t sum) {
    // One folding can carry again: 0x1FFFF gives 0x10000, and only the next round gives 1.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum ^ 0xFFFF;
}

std::string printable(ByteView bytes) {
    std::string text(Bytes::as_text(bytes));
    std::ranges::replace_if(
        text, [](uint8_t byte) { return byte < ' ' || byte > '~'; }, '.');
    return text;
}

} // namespace NetBytes
