#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/platform/hw.h"

// Counts ticks, which are hundredths of a second, and notes laps. It needs no task: it asks the system's count.
class Stopwatch {
public:
    struct Lap {
        int number;
        Ticks length, total;

        bool operator==(const Lap&) const = default;
    };

    // "01:01.50"
    static std::string text(Ticks ticks);

    bool running() const { return started_.has_value(); }
    Ticks ticks() const;
    // The lap in progress at that count, then the finished ones, newest first. Empty until a lap is taken.
    std::vector<Lap> lap_rows(Ticks elapsed) const;

    // Starts, stops or resumes it.
    void toggle();
    void take_lap();
    void reset() { *this = {}; }

private:
    std::optional<Ticks> started_;
    // What earlier runs have counted.
    Ticks banked_ = 0;
    std::vector<Ticks> lap_ends_;
};
