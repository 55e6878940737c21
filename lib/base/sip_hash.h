/*
 * Hashes a run of bytes to 64 bits under a 128-bit key. The constructor spreads the key over four
 * state words, take mixes in eight bytes at a time, and closing rounds come before the state is
 * folded into one word.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <span>

// The SipHash-2-4 keyed hash: without the key, nobody can tell from some of its values what the others are.
class SipHash {
public:
    struct Key {
        uint64_t first = 0, second = 0;
    };

    static constexpr uint64_t of(const Key& key, std::span<const uint8_t> bytes) {
        SipHash hash(key);
        const size_t whole = bytes.size() / 8 * 8;
        for (size_t at = 0; at < whole; at += 8)
            hash.take(word_at(bytes.subspan(at, 8)));
        // This last word is taken even when no bytes are left over. Its top byte holds the length
        // modulo 256, so trailing zero bytes still change what is hashed: for 11 bytes, whole is 8
        // and three bytes join 11 << 56.
        hash.take(word_at(bytes.subspan(whole)) | uint64_t{bytes.size()} << 56);
        hash.states_[2] ^= 0xFF;
        hash.rounds(4);
        return hash.states_[0] ^ hash.states_[1] ^ hash.states_[2] ^ hash.states_[3];
    }

private:
    explicit constexpr SipHash(const Key& key)
        : states_{key.first ^ 0x736F6D6570736575, key.second ^ 0x646F72616E646F6D, key.first ^ 0x6C7967656E657261,
                  key.second ^ 0x7465646279746573} {}

    // Up to eight bytes, the first the lowest.
    static constexpr uint64_t word_at(std::span<const uint8_t> bytes) {
        uint64_t word = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            word |= uint64_t{bytes[i]} << (8 * i);
        return word;
    }

    // The word goes into one state word before the rounds and another after them.
    constexpr void take(uint64_t word) {
        states_[3] ^= word;
        rounds(2);
        states_[0] ^= word;
    }

    constexpr void rounds(int count) {
        auto& [v0, v1, v2, v3] = states_;
        for (int i = 0; i < count; ++i) {
            v0 += v1;
            v1 = std::rotl(v1, 13) ^ v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16) ^ v2;
            v0 += v3;
            v3 = std::rotl(v3, 21) ^ v0;
            v2 += v1;
            v1 = std::rotl(v1, 17) ^ v2;
            v2 = std::rotl(v2, 32);
        }
    }

    uint64_t states_[4];
};
