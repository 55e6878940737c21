#pragma once

#include "lib/gfx/geometry.h"

// Where everything lies in a Notes window of some size: the list on the left, the paper on the right.
struct NotesLayout {
    static constexpr int LIST_W = 230, MARGIN = 12, BUTTON_H = 30, LIST_TOP = 92, ITEM_H = 50;
    static constexpr int HEADER_H = 44, LINE_H = 21, TEXT_PAD = 16, DELETE_W = 72;
    static constexpr Rect SEARCH = Rect::at(MARGIN, MARGIN, LIST_W - 2 * MARGIN, 32);
    static constexpr Rect NEW_BUTTON = Rect::at(MARGIN, 52, LIST_W - 2 * MARGIN, BUTTON_H);
    static constexpr Point TEXT_ORIGIN{LIST_W + TEXT_PAD, HEADER_H + TEXT_PAD / 2};

    Size client;

    Rect panel() const { return Rect::at(0, 0, LIST_W, client.height); }
    Rect list() const { return panel().inset(0, LIST_TOP, 0, 0); }
    Rect header() const { return Rect::between(LIST_W, 0, client.width, HEADER_H); }
    Rect paper() const { return Rect::between(LIST_W, HEADER_H, client.width, client.height); }
    // Empty in a window that is too narrow for it.
    Rect delete_button() const {
        const bool fits = header().width() >= DELETE_W + 2 * MARGIN;
        return fits ? header().inset(MARGIN, (HEADER_H - BUTTON_H) / 2).right_strip(DELETE_W) : Rect();
    }

    int visible_items() const { return std::max(list().height() / ITEM_H, 1); }
    int visible_lines() const { return std::max((paper().height() - TEXT_PAD) / LINE_H, 1); }
    int text_room() const { return paper().inset(TEXT_PAD).width(); }
};
