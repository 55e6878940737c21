/*
 * Turns the counts of a span into percentages and a frame rate, adding one value to both series at
 * each record.
 */
#include "apps/system_monitor/load_history.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

constexpr int64_t MICROS_PER_SECOND = 1'000'000;

int percent(int64_t part, int64_t whole) {
    return saturate<int>(part * 100 / std::max<int64_t>(whole, 1));
}

void remember(LoadHistory::Series& series, int value) {
    series.push_back(value);
    if (count_of(series) > LoadHistory::HISTORY)
        series.pop_front();
}

} // namespace

void LoadHistory::record(const Span& span, const HW::MemoryStats& memory) {
    fps_ = span.frames * MICROS_PER_SECOND / std::max<int64_t>(span.micros, 1);
    // Halted for 300,000 of 500,000 microseconds gives 60% idle, so 40% busy.
    remember(busy_, std::clamp(100 - percent(span.halted_micros, span.micros), 0, 100));
    remember(memory_, percent(memory.used_bytes, memory.total_bytes));
}
