#pragma once

#include <algorithm>
#include <string_view>

#include "lib/gfx/canvas.h"

// Where everything lies in a Notes window of some size: the list on the left, the paper on the right. A window
// narrower than the default narrows the list, so that the paper keeps the larger part of it.
struct NotesLayout {
    static constexpr int LIST_W = 230, LEAST_LIST_W = 90, MARGIN = 12, BUTTON_H = 30, LIST_TOP = 92, ITEM_H = 50;
    static constexpr int HEADER_H = 44, LINE_H = 21, TEXT_PAD = 16, DELETE_W = 72, SAVE_STATE_W = 70;
    // Of the heading beside the Delete button: with less the save state is left out to make room.
    static constexpr int LEAST_HEADING_W = 80;

    Size client;

    int list_w() const { return std::clamp(client.width * 2 / 5, LEAST_LIST_W, LIST_W); }
    Rect search() const { return Rect::at(MARGIN, MARGIN, list_w() - 2 * MARGIN, 32); }
    Rect new_button() const { return Rect::at(MARGIN, 52, list_w() - 2 * MARGIN, BUTTON_H); }
    // The whole label where the button has room for it.
    std::string_view new_label() const {
        constexpr std::string_view LABEL = "+  New note", SHORT_LABEL = "+";
        return Gfx::text_width(LABEL) <= new_button().width() - 2 * MARGIN ? LABEL : SHORT_LABEL;
    }
    Point text_origin() const { return {list_w() + TEXT_PAD, HEADER_H + TEXT_PAD / 2}; }

    Rect panel() const { return Rect::at(0, 0, list_w(), client.height); }
    Rect list() const { return panel().inset(0, LIST_TOP, 0, 0); }
    Rect header() const { return Rect::between(list_w(), 0, client.width, HEADER_H); }
    Rect paper() const { return Rect::between(list_w(), HEADER_H, client.width, client.height); }
    // Empty in a window that is too narrow for it.
    Rect delete_button() const {
        const bool fits = header().width() >= DELETE_W + 2 * MARGIN;
        return fits ? header().inset(MARGIN, (HEADER_H - BUTTON_H) / 2).right_strip(DELETE_W) : Rect();
    }

    // Both empty where there is no room for them.
    Rect save_state() const {
        const Rect room = Rect::between(text_origin().x, 0, delete_button().left() - MARGIN, HEADER_H);
        return delete_button().empty() || room.width() < SAVE_STATE_W + LEAST_HEADING_W
                   ? Rect()
                   : room.right_strip(SAVE_STATE_W);
    }
    Rect heading() const {
        const int right = !save_state().empty()     ? save_state().left()
                          : delete_button().empty() ? client.width - TEXT_PAD
                                                    : delete_button().left() - MARGIN;
        return Rect::between(text_origin().x, 0, right, HEADER_H);
    }
    Rect row(int shown_row) const { return list().top_strip(ITEM_H).moved(0, shown_row * ITEM_H); }

    int visible_items() const { return std::max(list().height() / ITEM_H, 1); }
    int visible_lines() const { return std::max((paper().height() - TEXT_PAD) / LINE_H, 1); }
    int text_room() const { return paper().inset(TEXT_PAD).width(); }
};
