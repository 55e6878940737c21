#pragma once

#include <bitset>
#include <deque>

#include "lib/base/dice.h"
#include "lib/gfx/geometry.h"

// The rules of one run: a string of rubies moves through the cave and grows by each gem that its head reaches.
// Cells are numbered row by row, and a direction is one step across or down.
class CaveRun {
public:
    enum class Phase { READY, RUNNING, PAUSED, CRASHED, FILLED };

    static constexpr int COLUMNS = 26, ROWS = 16, CELLS = COLUMNS * ROWS;
    static constexpr Point UP{0, -1}, RIGHT{1, 0}, DOWN{0, 1}, LEFT{-1, 0};

    // The dice place the gems, and must outlive the run.
    explicit CaveRun(Dice& dice);

    static constexpr Point place_of(int cell) { return {cell % COLUMNS, cell / COLUMNS}; }

    Phase phase() const { return phase_; }
    bool is_over() const { return phase_ == Phase::CRASHED || phase_ == Phase::FILLED; }
    int head() const { return body_.back(); }
    int tail() const { return body_.front(); }
    int length() const { return count_of(body_); }
    bool occupies(int cell) const { return occupied_[cell]; }
    // Of the latest step.
    Point direction() const { return direction_; }
    int gem() const { return gem_; }
    int gems() const { return gems_; }
    int score() const { return gems_ * POINTS_PER_GEM; }
    int step_ticks() const { return std::max(SLOWEST_STEP - gems_ / GEMS_PER_SPEEDUP, FASTEST_STEP); }

    // Both answer whether the phase has changed.
    bool resume();
    bool pause();

    // Each step takes one of the turns asked for, so two quick ones make a U-turn.
    void turn(Point direction);
    void step();

private:
    static constexpr int START_COLUMN = 3, START_LENGTH = 4, MOST_TURNS = 2;
    static constexpr int SLOWEST_STEP = 16, FASTEST_STEP = 6, GEMS_PER_SPEEDUP = 3, POINTS_PER_GEM = 10;

    Phase advance_to(Point place);
    void add_head(int cell);
    void drop_tail();
    void place_gem();

    Dice* dice_;
    std::deque<int> body_;
    std::bitset<CELLS> occupied_;
    std::deque<Point> turns_;
    Point direction_ = RIGHT;
    int gem_ = 0;
    int gems_ = 0;
    Phase phase_ = Phase::READY;
};
