#pragma once

#include <cstdint>

// The SplitMix64 generator: the same seed gives the same numbers on every machine.
class SplitMix64 {
public:
    static constexpr uint64_t GAMMA = 0x9E3779B97F4A7C15;

    explicit constexpr SplitMix64(uint64_t seed) : state_(seed) {}

    static constexpr uint64_t mix(uint64_t word) {
        word = (word ^ word >> 30) * 0xBF58476D1CE4E5B9;
        word = (word ^ word >> 27) * 0x94D049BB133111EB;
        return word ^ word >> 31;
    }

    constexpr uint64_t next() { return mix(state_ += GAMMA); }

private:
    uint64_t state_;
};
