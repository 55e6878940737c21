#pragma once

#include <cstdint>
#include <string_view>

// What runs a scene for one lane of the race.
class RaceEngine {
public:
    virtual ~RaceEngine() = default;

    // The heading of the lane.
    virtual std::string_view label() const = 0;
    // The units of work in a round: at least one.
    virtual int units() const = 0;
    virtual void start(int64_t round) = 0;
    // Does up to that many more units, and answers how many of the round are done.
    virtual int advance(int count) = 0;
    // Hands the pixels of these units to the RaceBoard.
    virtual void deliver(int first_unit, int count) = 0;
    virtual int solutions() = 0;
    // Why the engine has stopped for good; empty while it runs.
    virtual std::string_view error() const { return {}; }
};
