/*
 * Keeps time as a banked sum plus the span since the last start, and derives lap lengths from the
 * counts at which laps ended.
 */
#include "apps/clock/stopwatch.h"

#include <fmt/core.h>

#include "lib/base/numbers.h"
#include "lib/platform/port.h"

std::string Stopwatch::text(Ticks ticks) {
    const int64_t seconds = ticks / TICKS_PER_SECOND;
    return fmt::format("{:02}:{:02}.{:02}", seconds / 60, seconds % 60, ticks % TICKS_PER_SECOND);
}

Ticks Stopwatch::ticks() const {
    return banked_ + (started_ ? Port::ticks() - *started_ : 0);
}

std::vector<Stopwatch::Lap> Stopwatch::lap_rows(Ticks elapsed) const {
    if (lap_ends_.empty())
        return {};
    std::vector<Lap> rows;
    Ticks end = elapsed;
    // Ends at 500 and 800 with 1000 elapsed give lap 3 of 200, lap 2 of 300 and lap 1 of 500.
    for (int before = count_of(lap_ends_); before >= 0; --before) {
        const Ticks start = before > 0 ? lap_ends_[before - 1] : 0;
        rows.push_back({before + 1, end - start, end});
        end = start;
    }
    return rows;
}

void Stopwatch::toggle() {
    // Banked first, since ticks() still needs the old start.
    banked_ = ticks();
    started_ = running() ? std::nullopt : std::optional(Port::ticks());
}

void Stopwatch::take_lap() {
    lap_ends_.push_back(ticks());
}
