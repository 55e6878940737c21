/*
 * Puts new rows in front, drops the oldest past the limit and stops scrolling at the last full
 * view.
 */
#include "apps/calculator/calculator_history.h"

#include <algorithm>

void CalculatorHistory::add(Row row) {
    rows_.push_front(std::move(row));
    if (size() > LIMIT)
        rows_.pop_back();
    first_ = 0;
}

void CalculatorHistory::scroll(int steps, int rows_shown) {
    first_ = std::clamp(first_ + steps, 0, std::max(size() - rows_shown, 0));
}
