/*
 * Bounds the page to what the item count allows, maps points to button steps and draws the labels.
 */
#include "lib/desktop/pager.h"

#include <fmt/core.h>

#include "lib/gfx/theme.h"

void Pager::set_item_count(int count) {
    item_count_ = count;
    if (page_ >= page_count())
        page_ = 0;
}

bool Pager::turn(int step) {
    // With three pages, -1 from page 0 gives floor_mod(-1, 3) = 2. page_count() is at least 1, so
    // the divisor is never zero.
    page_ = floor_mod(page_ + step, page_count());
    return visible();
}

std::optional<int> Pager::step_at(Point point) const {
    if (visible() && previous_button().contains(point))
        return -1;
    if (visible() && next_button().contains(point))
        return 1;
    return std::nullopt;
}

void Pager::draw_labels(Canvas& canvas) const {
    canvas.text_center(previous_button(), "<", Theme::TEXT);
    canvas.text_center(next_button(), ">", Theme::TEXT);
    canvas.text_center(area_.inset(button_width_, 0), fmt::format("{}/{}", page_ + 1, page_count()), Theme::TEXT,
                       Gfx::SMALL);
}
