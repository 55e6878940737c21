#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "lib/base/numbers.h"

// The maze game's random numbers, from a linear congruential generator. A seed gives the same maze or walk only as long
// as the number and order of draws stay as they are; a choice among one draws nothing.
class TheseusRng {
public:
    explicit TheseusRng(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}

    uint32_t next_u32() { return state_ = state_ * 1664525 + 1013904223; }

    int pick(int count) { return count <= 1 ? 0 : static_cast<int>(next_u32() % static_cast<uint32_t>(count)); }

    // The lowest bit merely alternates, so a long series of choices between two ways needs the upper ones.
    int pick_from_high_bits(int count) { return count <= 1 ? 0 : static_cast<int>(next_u32() >> 16) % count; }

    template <typename T>
    void shuffle(std::vector<T>& values) {
        for (int index = count_of(values) - 1; index > 0; --index)
            std::swap(values[index], values[pick(index + 1)]);
    }

private:
    uint32_t state_;
};
