/*
 * Packs bytes as literal runs and repeats, and unpacks them again. pack() first links the places
 * in its input by hash, then walks it greedily: it takes the longest repeat found at a place, or
 * moves on one byte and leaves that byte to the next literal run. unpack() replays the tokens
 * against its own output, so a distance counts back from the end of what is written so far.
 */
#include "apps/xray/data/xray_pack.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/base/bytes.h"

namespace XrayPack {
namespace {

struct Repeat {
    size_t length = 0, distance = 0;
};

// Finds repeats by chaining the places whose first MIN_REPEAT bytes hash alike.
class RepeatFinder {
public:
    explicit RepeatFinder(std::string_view bytes) : bytes_(bytes), earlier_(bytes.size(), NOWHERE) {
        std::vector<size_t> newest(size_t{1} << HASH_BITS, NOWHERE);
        for (size_t at = 0; at + MIN_REPEAT <= bytes.size(); ++at) {
            uint32_t word;
            std::memcpy(&word, &bytes[at], sizeof word);
            // The table holds the newest place for each hash, and earlier_ links it to the one
            // before, so a chain runs backwards through the input. The product wraps at 32 bits,
            // and the shift keeps its top 14 as the index.
            earlier_[at] = std::exchange(newest[word * HASH_FACTOR >> (32 - HASH_BITS)], at);
        }
    }

    Repeat longest(size_t at) const {
        const std::string_view wanted = bytes_.substr(at, MAX_REPEAT);
        Repeat best;
        size_t from = earlier_[at];
        // Distances grow along the chain, so the first place beyond MAX_DISTANCE ends the search.
        for (int tries = MAX_TRIES; tries > 0 && from != NOWHERE && at - from <= MAX_DISTANCE; --tries) {
            const size_t length = std::mismatch(wanted.begin(), wanted.end(), &bytes_[from]).first - wanted.begin();
            // Among matches of equal length the nearest wins. A mere hash collision gives a length
            // below MIN_REPEAT, which pack() ignores.
            if (length > best.length)
                best = {length, at - from};
            from = earlier_[from];
        }
        return best;
    }

private:
    static constexpr size_t NOWHERE = SIZE_MAX;
    static constexpr int HASH_BITS = 14, MAX_TRIES = 128;
    static constexpr uint32_t HASH_FACTOR = 2654435761;

    std::string_view bytes_;
    std::vector<size_t> earlier_;
};

void append_literals(std::string& packed, std::string_view literals) {
    for (size_t at = 0; at < literals.size(); at += LITERAL_LIMIT) {
        // 300 bytes become runs of 128, 128 and 44, with the control bytes 127, 127 and 43.
        const std::string_view run = literals.substr(at, LITERAL_LIMIT);
        packed.append(1, static_cast<char>(run.size() - 1)).append(run);
    }
}

// Byte by byte, because a repeat may overlap its own output.
void append_repeat(std::string& output, Repeat repeat) {
    const size_t start = output.size();
    if (repeat.distance == 0 || repeat.distance > start)
        throw IndexError("a repeat reaches {} bytes back into {}", repeat.distance, start);
    // Resized before the pointers are taken, since growing may move the buffer. With distance 1
    // and length 4, "ab" becomes "abbbbb".
    output.resize(start + repeat.length);
    for (char *to = &output[start], *end = to + repeat.length; to < end; ++to)
        *to = *(to - repeat.distance);
}

} // namespace

std::string pack(std::string_view bytes) {
    const RepeatFinder finder(bytes);
    std::string packed;
    size_t written = 0;
    for (size_t at = 0; at < bytes.size();) {
        const auto [length, distance] = finder.longest(at);
        if (length < MIN_REPEAT) {
            ++at;
            continue;
        }
        append_literals(packed, bytes.substr(written, at - written));
        // A repeat of 4 bytes gives the control byte 128, and one of 131 gives 255. The distance
        // follows low byte first, as unpack() reads it.
        for (const size_t byte : {length - MIN_REPEAT + LITERAL_LIMIT, distance & 0xFF, distance >> 8})
            packed += static_cast<char>(byte);
        written = at += length;
    }
    append_literals(packed, bytes.substr(written));
    return packed;
}

std::string unpack(std::string_view packed) {
    const ByteView bytes = Bytes::of(packed);
    std::string output;
    for (size_t at = 0; at < bytes.size();) {
        const size_t lead = bytes[at++];
        if (lead < LITERAL_LIMIT) {
            Bytes::require(bytes, at, lead + 1);
            output += packed.substr(at, lead + 1);
            at += lead + 1;
        } else {
            append_repeat(output, {lead - LITERAL_LIMIT + MIN_REPEAT, Bytes::read_le<uint16_t>(bytes, at)});
            at += sizeof(uint16_t);
        }
    }
    return output;
}

} // namespace XrayPack
