#pragma once

#include "lib/platform/registers.h"

namespace Poll {

// What a device that is dead or was pulled out reads as.
constexpr uint32_t GONE = 0xFFFFFFFF;

// Waits until a word of a device's registers, or of memory that it writes, shows a value under a mask. It does not
// wait for a device that is gone.
[[nodiscard]] bool reached(const auto& block, Register32 word, uint32_t mask, uint32_t value, Ticks timeout) {
    uint32_t seen = 0;
    const bool settled = wait_until(timeout, [&] {
        seen = block.get(word);
        return seen == GONE || (seen & mask) == value;
    });
    return settled && seen != GONE;
}

} // namespace Poll
