#pragma once

#include <array>

#include "apps/race/race_scene.h"

// Counts the ways in which nine queens stand on a board without attacking each other. A unit is one square for the
// queen of the first row. The twin of queens.rb.
class RaceQueens final : public RaceScene {
public:
    static constexpr int SIZE = 9;

    RaceQueens() : RaceScene(SIZE) {}

    int solutions() const override { return solutions_; }

private:
    void prepare(int64_t) override { solutions_ = 0; }
    void work(int first_column) override { solutions_ += place(0, first_column); }
    // The ways to finish the board with a queen on this square.
    int place(int row, int column);
    void mark(int row, int column, bool taken);

    std::array<bool, SIZE> column_taken_{};
    std::array<bool, 2 * SIZE> rising_taken_{}, falling_taken_{};
    int solutions_ = 0;
};
