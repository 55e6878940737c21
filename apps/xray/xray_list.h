#pragma once

#include <vector>

#include "lib/base/numbers.h"

// The rows of the class pane or the member pane: their order, the chosen one and the first one on show. An item is an
// index into what the pane lists, and a position counts rows from the top. `page` is how many rows the pane shows.
class XrayList {
public:
    enum class Order { NAME, SIZE };

    XrayList() = default;
    // One item for each size, in the order of their names.
    XrayList(std::vector<int> sizes, Order order);

    int size() const { return count_of(items_); }
    int pick() const { return pick_; }
    int scroll() const { return scroll_; }
    int item_at(int position) const { return items_[position]; }
    int position_of(int item) const;
    int chosen() const { return item_at(pick_); }

    // The nearest row that exists, which is scrolled into view.
    void choose(int position, int page);
    void scroll_by(int rows, int page);
    // The chosen item stays chosen.
    void sort(Order order, int page);

private:
    void arrange(Order order);

    std::vector<int> sizes_, items_;
    int pick_ = 0, scroll_ = 0;
};
