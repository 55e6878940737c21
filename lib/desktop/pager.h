#pragma once

#include <optional>

#include "lib/gfx/canvas.h"

// Divides a list into pages, and is the "<  1/2  >" control that turns them.
class Pager {
public:
    // Without room for a single item, every page is empty.
    Pager(Rect area, int button_width, int per_page) : area_(area), button_width_(button_width), per_page_(per_page) {}

    Rect area() const { return area_; }
    bool visible() const { return page_count() > 1; }
    // The items of the page shown: from first() up to, but without, end().
    int first() const { return page_ * per_page_; }
    int end() const { return std::min(first() + per_page_, item_count_); }
    bool shows(int item) const { return item >= first() && item < end(); }

    void set_item_count(int count);
    void show_item(int item) { page_ = item / per_page_; }
    // Wraps around. It answers false when there is no other page.
    bool turn(int step);
    // -1 or 1 on one of the buttons.
    std::optional<int> step_at(Point point) const;

    void draw_labels(Canvas& canvas) const;

private:
    int page_count() const { return per_page_ > 0 ? std::max(ceil_div(item_count_, per_page_), 1) : 1; }
    Rect previous_button() const { return area_.left_strip(button_width_); }
    Rect next_button() const { return area_.right_strip(button_width_); }

    Rect area_;
    int button_width_;
    int per_page_;
    int item_count_ = 0;
    int page_ = 0;
};
