/*
 * Backtracks row by row: place() marks a square, sums the next row's results and unmarks it again.
 */
#include "apps/race/race_queens.h"

int RaceQueens::place(int row, int column) {
    // row - column runs from -8 to 8, so adding SIZE keeps the index from 1 to 17.
    if (column_taken_[column] || rising_taken_[row + column] || falling_taken_[row - column + SIZE])
        return 0;
    if (row == SIZE - 1)
        return 1;

    mark(row, column, true);
    int ways = 0;
    for (int next_column = 0; next_column < SIZE; ++next_column)
        ways += place(row + 1, next_column);
    mark(row, column, false);
    return ways;
}

void RaceQueens::mark(int row, int column, bool taken) {
    column_taken_[column] = taken;
    rising_taken_[row + column] = taken;
    falling_taken_[row - column + SIZE] = taken;
}
