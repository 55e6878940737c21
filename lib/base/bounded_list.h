#pragma once

#include <algorithm>
#include <array>

// A list that lives inside its owner and never allocates. What is added to a full list is dropped.
template <typename Item, int CAPACITY>
class BoundedList {
public:
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Item* begin() { return items_.data(); }
    Item* end() { return begin() + size_; }
    const Item* begin() const { return items_.data(); }
    const Item* end() const { return begin() + size_; }
    const Item& operator[](int index) const { return items_[index]; }

    void push(const Item& item) {
        if (size_ < CAPACITY)
            items_[size_++] = item;
    }

    // Removes the oldest item and answers it. There must be one.
    Item shift() {
        const Item oldest = items_.front();
        std::shift_left(begin(), end(), 1);
        --size_;
        return oldest;
    }

    void clear() { size_ = 0; }

private:
    std::array<Item, CAPACITY> items_{};
    int size_ = 0;
};
