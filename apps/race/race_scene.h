#pragma once

#include <span>

#include "lib/gfx/color.h"

// A piece of work that is done round after round, each round in units, so that it can be timed in slices.
// Every scene has a twin in Ruby that takes the same steps in the same order: change both or neither.
class RaceScene {
public:
    virtual ~RaceScene() = default;

    int units() const { return units_; }
    void start(int64_t round);
    // Does up to that many more units, and answers how many of the round are done.
    int advance(int count);

    // Row after row. One keeps its colours until it is computed again.
    virtual std::span<const Color> pixels() const { return {}; }
    // Of a scene that counts: what it has found so far in the round.
    virtual int solutions() const { return 0; }

protected:
    explicit RaceScene(int units) : units_(units) {}

private:
    virtual void prepare(int64_t round) = 0;
    virtual void work(int unit) = 0;

    int units_;
    int done_ = 0;
};
