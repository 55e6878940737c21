/*
 * Works out where the launcher's parts lie from the client size and a scroll position counted in
 * rows. compact() decides between list and cards in most of the methods. The scroll limit follows
 * from how many rows fit in content(), and first_shown() clamps the scroll to it before cards()
 * and item_at() use it.
 */
#include "apps/games/shell/brisolet_layout.h"

#include "apps/games/shell/brisolet_catalog.h"

using BrisoletCatalog::COUNT;

Rect BrisoletLayout::content() const {
    return client_.inset(margin(), compact() ? COMPACT_HEADER_H : HEADER_H, margin(), footer().height() + margin());
}

Rect BrisoletLayout::gem() const {
    return client_.inset(margin(), 0).top_strip(HEADER_H).right_strip(GEM_SIZE).centered({GEM_SIZE, GEM_SIZE});
}

Rect BrisoletLayout::info_button() const {
    const int right = client_.right() - margin();
    return compact() ? Rect::at(right - 42, 8, 42, 18) : Rect::at(right - 54, client_.bottom() - 25, 54, 22);
}

CellGrid BrisoletLayout::cards() const {
    const Rect room = content();
    if (compact()) {
        // The whole list moves up by full rows: with three scrolled away it starts 90 pixels
        // higher, so row 3 lies at the top of the room.
        const Point origin = room.origin().moved(0, -first_shown() * (LIST_ROW_H + LIST_GAP));
        // A list that scrolls keeps its rows clear of the scroll bar at its right edge.
        const int width = room.width() - (shown_count() < COUNT ? SCROLL_BAR_ROOM : 0);
        return {.origin = origin, .cell = {width, LIST_ROW_H}, .gap = LIST_GAP, .rows = COUNT};
    }
    constexpr int COLUMNS = 2, ROWS = ceil_div(COUNT, COLUMNS);
    const Size card{(room.width() - GAP) / COLUMNS,
                    std::clamp((room.height() - (ROWS - 1) * GAP) / ROWS, CARD_MIN_H, CARD_MAX_H)};
    return {.origin = room.origin(), .cell = card, .gap = GAP, .columns = COLUMNS, .rows = ROWS};
}

int BrisoletLayout::shown_count() const {
    // The last row needs no gap below it, so one is added first: 86 pixels hold (86 + 4) / 30 = 3
    // rows.
    return compact() ? std::clamp((content().height() + LIST_GAP) / (LIST_ROW_H + LIST_GAP), 1, COUNT) : COUNT;
}

int BrisoletLayout::max_scroll() const {
    return COUNT - shown_count();
}

std::optional<int> BrisoletLayout::item_at(Point point) const {
    const auto index = cards().index_at(point);
    // Rows scrolled away keep their cells, so the range is tested too. An empty index compares
    // below any number and fails.
    return index >= first_shown() && index < first_shown() + shown_count() ? index : std::nullopt;
}
