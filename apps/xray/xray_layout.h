#pragma once

#include "lib/gfx/geometry.h"

// From left to right.
enum class XrayPane { CLASSES, MEMBERS, LISTING };

// Where everything lies in the X-ray's window.
struct XrayLayout {
    static constexpr int SUMMARY_H = 44, STATUS_H = 26, ROW_H = 24, TITLE_H = 56;
    static constexpr int NARROW_W = 520, SORT_W = 112, MAP_BTN_W = 62;

    Size size;
    XrayPane focus = XrayPane::CLASSES;
    bool map_shown = false; // whether there is a map to offer

    // A narrow window shows only the pane that has the focus.
    bool narrow() const { return size.width < NARROW_W; }

    Rect summary() const { return Rect::of(size).top_strip(SUMMARY_H); }
    Rect status() const { return Rect::of(size).bottom_strip(STATUS_H); }
    // What lies between the two: the three panes, or the map.
    Rect panes() const;
    // Empty while it is not shown.
    Rect pane(XrayPane which) const;
    XrayPane pane_at(int x) const;
    int list_rows() const { return panes().height() / ROW_H; }
    // The listing pane below its title.
    Rect listing() const;

    // Empty while they are not shown.
    Rect map_button() const;
    Rect sort_button() const;

    // In place of the sort button, where there is no room for it: the button that lists the keys of what is left out.
    Rect keys_button() const;
    // Where the texts of the two strips are drawn. The summary ends left of the buttons: of the sort button, or the
    // button of keys, only in the list's mode.
    Rect summary_text(bool list_mode) const;
    Rect status_text() const;
    // The line of facts under the listing's title; empty where the pane is too low to show it whole.
    Rect listing_facts() const;
};
