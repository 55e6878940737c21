#pragma once

#include "apps/games/theseus/theseus_cell.h"

// What one decision of the machine came to, with the mode and status it left behind.
struct TheseusStepResult {
    enum class Outcome { REFUSED, BUMPED, MOVED, TIMED_OUT };

    Outcome outcome;
    TheseusCell from, to;
    TheseusRules::Direction direction;
    TheseusRules::Mode mode;
    TheseusRules::Status status;

    // False for a step asked of a solved machine.
    bool valid() const { return outcome != Outcome::REFUSED; }
    bool moved() const { return outcome == Outcome::MOVED; }
    bool bumped() const { return outcome == Outcome::BUMPED; }
    bool timed_out() const { return outcome == Outcome::TIMED_OUT; }
    bool advanced() const { return moved() || bumped(); }
    bool reached_goal() const { return moved() && status == TheseusRules::Status::SOLVED; }
};

// The counts of a run.
struct TheseusRunSummary {
    int64_t steps = 0, moves = 0, bumps = 0, timeouts = 0;

    bool operator==(const TheseusRunSummary&) const = default;

    void record(const TheseusStepResult& result) {
        ++steps;
        moves += result.moved();
        bumps += result.bumped();
        timeouts += result.timed_out();
    }
};
