/*
 * Shows a run of items that begins at first_, as many as open() found room for, and row() gives
 * each item its place from that. The pointer and the keys share one lit row, hot_: hover() sets it
 * from what lies under the pointer, and key() moves it and scrolls after it. Both key() and
 * wheel() scroll through scroll_to(), which keeps the shown rows filled with items. Closing only
 * clears a flag, so the items and the lit row stay readable until the next open().
 */
#include "lib/ui/drop_list.h"

#include <algorithm>

#include "lib/ui/ui.h"

namespace {

constexpr int RADIUS = 10, HOT_RADIUS = 6, SHADOW_SIZE = 12, SHADOW_ALPHA = 90;
constexpr Color BACKGROUND = 0xFF2C2F3C;
constexpr Point TEXT_INSET{16, 7};
constexpr int BAR_W = 4, BAR_GAP = 4, THUMB_MIN_H = 8;

} // namespace

void DropList::open(std::vector<std::string> items, Rect room) {
    items_ = std::move(items);
    room_ = room;
    // A room 200 high gives (200 - 12) / 30 = 6 rows. A room too low for one row still gets one,
    // and rect() is then taller than the room.
    fitting_ = std::max((room.height() - 2 * PAD) / ITEM_H, 1);
    first_ = 0;
    hot_.reset();
    open_ = true;
}

int DropList::shown_count() const {
    return std::min(count_of(items_), fitting_);
}

Rect DropList::rect() const {
    // An empty list keeps the height of one row, where draw() puts the empty text.
    return room_.with_height(std::max(shown_count(), 1) * ITEM_H + 2 * PAD);
}

Rect DropList::row(int index) const {
    return room_.top_strip(ITEM_H).moved(0, PAD + (index - first_) * ITEM_H);
}

std::optional<int> DropList::index_at(Point pointer) const {
    // A closed list has no row under any point, so hover() and item_at() find nothing then.
    for (int index = first_; open_ && index < first_ + shown_count(); ++index)
        if (row(index).contains(pointer))
            return index;
    return std::nullopt;
}

void DropList::scroll_to(int first) {
    // The upper bound cannot fall below zero, as shown_count() is at most the number of items.
    // With 10 items and 6 shown, first_ stops at 4.
    first_ = std::clamp(first, 0, count_of(items_) - shown_count());
}

bool DropList::wheel(int steps) {
    const int before = std::exchange(first_, 0);
    scroll_to(before + steps);
    return first_ != before;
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
        if (last < 0)
            return std::nullopt;
        // The ends do not wrap: Down on item 9 of 0 to 9 gives 10, which is clamped back to 9.
        hot_ = std::clamp(hot_ ? *hot_ + arrow->y : arrow->y > 0 ? 0 : last, 0, last);
        // The smallest scroll that shows the lit row. With 6 rows shown from item 0, lighting item
        // 6 allows first_ from 1 to 6, so it becomes 1.
        scroll_to(std::clamp(first_, *hot_ - shown_count() + 1, *hot_));
        return std::nullopt;
    }
    close();
    if (event.key != Key::ENTER || items_.empty())
        return std::nullopt;
    // With no row lit, the first one shown, as a list that the keys opened is read from its top.
    return items_[hot_.value_or(first_)];
}

void DropList::draw(Canvas& canvas, std::string_view current) const {
    canvas.shadow(rect(), RADIUS, SHADOW_SIZE, SHADOW_ALPHA);
    canvas.rrect(rect(), RADIUS, BACKGROUND);
    canvas.rrect_line(rect(), RADIUS, Theme::BORDER);
    if (items_.empty())
        canvas.text(row(0).origin() + TEXT_INSET, empty_text_, Theme::DIM);
    const int shown = shown_count();
    // The wheel can scroll the lit row out of sight, and then it must not be painted outside the
    // panel.
    if (hot_ && *hot_ >= first_ && *hot_ < first_ + shown)
        canvas.rrect(row(*hot_).inset(PAD, 0), HOT_RADIUS, Theme::SELECTION);
    const int text_w = room_.width() - 2 * TEXT_INSET.x - (scrolls() ? BAR_W + BAR_GAP : 0);
    for (int index = first_; index < first_ + shown; ++index)
        UI::text_fit(canvas, row(index).origin() + TEXT_INSET, items_[index], text_w,
                     items_[index] == current ? Theme::BLUE : Theme::TEXT);
    if (!scrolls())
        return;
    // The bar's thumb is to the track what the shown rows are to all the items.
    const Rect track = Rect::at(rect().right() - PAD - BAR_W, rect().top() + PAD, BAR_W, shown * ITEM_H);
    const int count = count_of(items_);
    // With 6 of 10 items shown, the track is 180 high and the thumb 108. At first_ = 4 its top is
    // 72 * 4 / 4 = 72, which brings it to the track's end. The divisor is above zero because
    // scrolls() held.
    const int thumb_h = std::max(track.height() * shown / count, THUMB_MIN_H);
    const int thumb_top = (track.height() - thumb_h) * first_ / (count - shown);
    canvas.rrect(track, BAR_W / 2, Theme::BORDER);
    canvas.rrect(track.top_strip(thumb_h).moved(0, thumb_top), BAR_W / 2, Theme::DIM);
}
