/*
 * Keeps a permutation of item indices beside the sizes, and turns positions into items through it.
 */
#include "apps/xray/xray_list.h"

#include <algorithm>
#include <functional>
#include <numeric>

XrayList::XrayList(std::vector<int> sizes, Order order) : sizes_(std::move(sizes)), items_(sizes_.size()) {
    arrange(order);
}

int XrayList::position_of(int item) const {
    return static_cast<int>(std::ranges::find(items_, item) - items_.begin());
}

void XrayList::choose(int position, int page) {
    pick_ = std::clamp(position, 0, size() - 1);
    // With row 10 chosen and a page of 4, the scroll must lie in 7 to 10. The call below then
    // keeps it within the list.
    scroll_ = std::clamp(scroll_, pick_ - page + 1, pick_);
    scroll_by(0, page);
}

void XrayList::scroll_by(int rows, int page) {
    scroll_ = std::clamp(scroll_ + rows, 0, std::max(size() - page, 0));
}

void XrayList::sort(Order order, int page) {
    const int item = chosen();
    arrange(order);
    choose(position_of(item), page);
}

// Starting from index order lets the stable sort leave equal sizes in name order.
void XrayList::arrange(Order order) {
    std::iota(items_.begin(), items_.end(), 0);
    if (order == Order::SIZE)
        std::ranges::stable_sort(items_, std::greater(), [this](int item) { return sizes_[item]; });
}
