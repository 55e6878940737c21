#pragma once

#include <cstdint>
#include <deque>

#include "lib/platform/hw.h"

// How busy the processor and how full the memory have been over about the last minute.
class LoadHistory {
public:
    static constexpr int HISTORY = 120;

    // Percentages, oldest first.
    using Series = std::deque<int>;

    // What was counted between two samples.
    struct Span {
        int64_t micros, halted_micros, frames;
    };

    void record(const Span& span, const HW::MemoryStats& memory);

    const Series& busy() const { return busy_; }
    const Series& memory() const { return memory_; }
    // Both are 0 before the first sample.
    int busy_percent() const { return busy_.empty() ? 0 : busy_.back(); }
    int64_t fps() const { return fps_; }

private:
    Series busy_, memory_;
    int64_t fps_ = 0;
};
