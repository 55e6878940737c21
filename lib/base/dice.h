#pragma once

#include <cstdint>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

// A small generator of numbers that look random and come out the same every time from the same seed.
class Dice {
public:
    explicit constexpr Dice(int64_t seed) : state_(static_cast<uint32_t>(seed) & STATE_MASK) {}

    // Steps the generator and answers its whole state, whose low bits repeat quickly.
    constexpr int step() {
        state_ = (state_ * MULTIPLIER + INCREMENT) & STATE_MASK;
        return static_cast<int>(state_);
    }

    // From 0 to limit - 1. With no sides it steps all the same, then raises as Ruby's modulo would.
    constexpr int roll(int64_t limit) {
        const int bits = step() >> WEAK_BITS;
        if (limit == 0)
            throw Error("ZeroDivisionError", "divided by 0");
        return saturate<int>(floor_mod(bits, limit));
    }

    // Both ends are included.
    constexpr int between(int low, int high) { return low + roll(int64_t{high} - low + 1); }

private:
    static constexpr uint32_t MULTIPLIER = 1103515245, INCREMENT = 12345, STATE_MASK = 0x7FFFFFFF;
    static constexpr int WEAK_BITS = 8;

    uint32_t state_;
};
