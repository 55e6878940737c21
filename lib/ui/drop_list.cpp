#include "lib/ui/drop_list.h"

#include <algorithm>

#include "lib/ui/ui.h"

namespace {

constexpr int RADIUS = 10, HOT_RADIUS = 6, SHADOW_SIZE = 12, SHADOW_ALPHA = 90;
constexpr Color BACKGROUND = 0xFF2C2F3C;
constexpr Point TEXT_INSET{16, 7};

} // namespace

void DropList::open(std::vector<std::string> items, Rect room) {
    const int fitting = std::max((room.height() - 2 * PAD) / ITEM_H, 1);
    items.resize(std::min(count_of(items), fitting));
    items_ = std::move(items);
    room_ = room;
    hot_.reset();
    open_ = true;
}

Rect DropList::rect() const {
    return room_.with_height(std::max(count_of(items_), 1) * ITEM_H + 2 * PAD);
}

Rect DropList::row(int index) const {
    return room_.top_strip(ITEM_H).moved(0, PAD + index * ITEM_H);
}

std::optional<int> DropList::index_at(Point pointer) const {
    for (int index = 0; open_ && index < count_of(items_); ++index)
        if (row(index).contains(pointer))
            return index;
    return std::nullopt;
}

bool DropList::hover(Point pointer) {
    const auto before = std::exchange(hot_, index_at(pointer));
    return hot_ != before;
}

std::optional<std::string> DropList::item_at(Point pointer) const {
    const auto index = index_at(pointer);
    return index ? std::optional(items_[*index]) : std::nullopt;
}

std::optional<std::string> DropList::key(const KeyEvent& event) {
    const int last = count_of(items_) - 1;
    if (const auto arrow = event.arrow(); arrow && arrow->y != 0) {
        // From no lit row, Down lights the first and Up the last.
        if (last >= 0)
            hot_ = std::clamp(hot_ ? *hot_ + arrow->y : arrow->y > 0 ? 0 : last, 0, last);
        return std::nullopt;
    }
    close();
    return event.key == Key::ENTER && hot_ ? std::optional(items_[*hot_]) : std::nullopt;
}

void DropList::draw(Canvas& canvas, std::string_view current) const {
    canvas.shadow(rect(), RADIUS, SHADOW_SIZE, SHADOW_ALPHA);
    canvas.rrect(rect(), RADIUS, BACKGROUND);
    canvas.rrect_line(rect(), RADIUS, Theme::BORDER);
    if (items_.empty())
        canvas.text(row(0).origin() + TEXT_INSET, empty_text_, Theme::DIM);
    if (hot_)
        canvas.rrect(row(*hot_).inset(PAD, 0), HOT_RADIUS, Theme::SELECTION);
    for (int index = 0; index < count_of(items_); ++index)
        UI::text_fit(canvas, row(index).origin() + TEXT_INSET, items_[index], room_.width() - 2 * TEXT_INSET.x,
                     items_[index] == current ? Theme::BLUE : Theme::TEXT);
}
