#pragma once

#include <cstdint>
#include <span>

// The 32-bit FNV-1a hash of the bytes added so far.
class Fnv1a {
public:
    constexpr void add(uint8_t byte) { value_ = (value_ ^ byte) * PRIME; }
    constexpr void add(std::span<const uint8_t> bytes) {
        uint32_t value = value_; // A local stays in a register, where the bytes cannot alias it.
        for (const uint8_t byte : bytes)
            value = (value ^ byte) * PRIME;
        value_ = value;
    }
    constexpr uint32_t value() const { return value_; }

private:
    static constexpr uint32_t OFFSET_BASIS = 0x811C9DC5, PRIME = 0x01000193;

    uint32_t value_ = OFFSET_BASIS;
};
