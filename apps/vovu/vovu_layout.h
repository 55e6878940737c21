#pragma once

#include <array>
#include <optional>

#include "lib/ui/chips.h"

// Where the viewer's parts lie in a window of some size, for drawing and for hit tests. What has no room is left out.
struct VovuLayout {
    static constexpr int MARGIN = 12, GAP = 8, HEAD_H = 22, ROW_H = 20, LINE_H = 17, DETAIL_PADDING = 6;
    static constexpr std::string_view PAUSE = "Pause", PING = "Ping", CLEAR = "Clear";
    static constexpr size_t COLUMNS = 7;

    struct Button {
        std::string_view label;
        Rect box;
    };

    struct Column {
        std::string_view title;
        // A column without room is not drawn.
        int x, room;
    };

    explicit VovuLayout(Size size);

    // The filter text that a chip stands for.
    static std::string chip_words(std::string_view label);

    // Where a column's title is drawn in the list's header strip.
    Rect title_box(const Column& column) const;
    Rect rows_area() const { return list.inset(0, HEAD_H, 0, 0); }
    // Of the button or chip at a place; empty where there is none.
    std::string_view label_at(Point place) const;
    // Counted from the first row in view.
    std::optional<int> row_at(Point place) const;

    Rect bar; // everything above the list
    Rect field;
    std::vector<Button> buttons;
    // Right of the buttons, where some of them are left out.
    std::optional<Rect> keys;
    std::vector<Chip> chips;
    // Of the status text: right of the chips, or where they leave no room for it, on a line of its own over the list.
    std::optional<Rect> status;
    Rect list;
    int list_rows;
    std::array<Column, COLUMNS> columns;
    std::optional<Rect> detail;
    int detail_rows;
};
