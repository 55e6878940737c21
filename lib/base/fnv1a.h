#pragma once

#include <cstdint>
#include <span>

// The FNV-1a hash of the bytes added so far, in a word of either width.
template <typename Word, Word BASIS, Word PRIME>
class BasicFnv1a {
public:
    static constexpr Word OFFSET_BASIS = BASIS;

    constexpr BasicFnv1a() = default;
    // Goes on from an earlier value.
    explicit constexpr BasicFnv1a(Word value) : value_(value) {}

    static constexpr Word of(std::span<const uint8_t> bytes) {
        BasicFnv1a hash;
        hash.add(bytes);
        return hash.value();
    }

    constexpr void add(uint8_t byte) { value_ = (value_ ^ byte) * PRIME; }
    constexpr void add(std::span<const uint8_t> bytes) {
        Word value = value_; // A local stays in a register, where the bytes cannot alias it.
        for (const uint8_t byte : bytes)
            value = (value ^ byte) * PRIME;
        value_ = value;
    }
    constexpr Word value() const { return value_; }

private:
    Word value_ = OFFSET_BASIS;
};

using Fnv1a = BasicFnv1a<uint32_t, 0x811C9DC5, 0x01000193>;
using Fnv1a64 = BasicFnv1a<uint64_t, 0xCBF29CE484222325, 0x100000001B3>;
