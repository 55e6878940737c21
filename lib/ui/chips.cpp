/*
 * Places a row of pill-shaped choices by measuring their labels, and draws each one by its state.
 */
#include "lib/ui/chips.h"

#include "lib/gfx/theme.h"

namespace {

constexpr Color HOT_SHEEN = 0x18FFFFFF;

} // namespace

std::vector<Chip> Chip::lay_out(std::span<const std::string_view> labels, const Row& row) {
    std::vector<Chip> chips;
    Point place = row.origin;
    for (const std::string_view label : labels) {
        // With a padding of 10, a label 40 wide gets a box of 60; after a gap of 8 the next chip
        // starts 68 further on.
        chips.push_back({label, Rect::at(place, {Gfx::text_width(label) + 2 * row.padding, row.height})});
        place.x = chips.back().box.right() + row.gap;
    }
    return chips;
}

void Chip::draw(Canvas& canvas, Look look) const {
    const int radius = box.height() / 2;
    canvas.rrect(box, radius, look.chosen ? Theme::accent() : Theme::FIELD);
    if (look.hot && !look.chosen)
        canvas.rrect(box, radius, HOT_SHEEN);
    canvas.text_center(box, label, look.chosen ? Theme::on_accent() : Theme::TEXT);
}
