#pragma once

#include "lib/ui/cell_grid.h"

// Where the parts of the launcher lie: two columns of cards, or in a small window one scrolling list of rows.
class BrisoletLayout {
public:
    explicit BrisoletLayout(Size client, int scroll = 0) : client_(Rect::of(client)), scroll_(scroll) {}

    bool compact() const { return client_.width() < 440 || client_.height() < 380; }
    int margin() const { return client_.width() < 320 ? 10 : 18; }

    Rect content() const;
    Rect gem() const;
    Rect footer() const { return client_.bottom_strip(compact() ? 0 : FOOTER_H); }
    Rect info_button() const;

    // A cell for each game, whether it is shown or scrolled away.
    CellGrid cards() const;
    // The games that are shown.
    int first_shown() const { return std::clamp(scroll_, 0, max_scroll()); }
    int shown_count() const;
    int max_scroll() const;
    std::optional<int> item_at(Point point) const;

private:
    static constexpr int HEADER_H = 132, COMPACT_HEADER_H = 34, FOOTER_H = 28, GEM_SIZE = 128;
    static constexpr int GAP = 12, CARD_MIN_H = 44, CARD_MAX_H = 90, LIST_GAP = 4, LIST_ROW_H = 26,
                         SCROLL_BAR_ROOM = 12;

    Rect client_;
    int scroll_;
};
