#pragma once

#include <cstdint>

// The 32-bit FNV-1a hash of the bytes added so far.
class Fnv1a {
public:
    constexpr void add(uint8_t byte) { value_ = (value_ ^ byte) * PRIME; }
    constexpr uint32_t value() const { return value_; }

private:
    static constexpr uint32_t OFFSET_BASIS = 0x811C9DC5, PRIME = 0x01000193;

    uint32_t value_ = OFFSET_BASIS;
};
