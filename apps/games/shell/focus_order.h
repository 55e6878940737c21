#pragma once

#include "lib/base/numbers.h"

// Which of a number of controls has the keyboard. Moving on from the last one leads back to the first.
class FocusOrder {
public:
    explicit constexpr FocusOrder(int count) : count_(count) {}

    constexpr int count() const { return count_; }
    constexpr int index() const { return index_; }
    constexpr bool is_on(int index) const { return index == index_; }

    constexpr void move(int step) { set(index_ + step); }
    constexpr void set(int index) { index_ = floor_mod(index, count_); }

private:
    int count_;
    int index_ = 0;
};
