#pragma once

#include <deque>
#include <string>

#include "lib/base/numbers.h"

// The finished calculations of one calculator, newest first, and how far their list is scrolled.
class CalculatorHistory {
public:
    static constexpr int LIMIT = 30;

    struct Row {
        std::string expression; // as displayed
        std::string result;
    };

    int size() const { return count_of(rows_); }
    const Row& operator[](int row) const { return rows_.at(row); }
    // The row at the top of the list.
    int first() const { return first_; }

    void add(Row row);
    // Positive steps lead to older rows.
    void scroll(int steps, int rows_shown);

private:
    std::deque<Row> rows_;
    int first_ = 0;
};
