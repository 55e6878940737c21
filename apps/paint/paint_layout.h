#pragma once

#include <optional>

#include "apps/paint/paint_editor.h"
#include "lib/ui/cell_grid.h"

// Something to press in the paint window. The index tells tools, sizes and swatches apart.
struct PaintControl {
    enum class Kind { NONE, TOOL, SIZE, OPEN, SAVE, UNDO, CLEAR, NAME, MIX, SWATCH };

    Kind kind = Kind::NONE;
    int index = 0;

    bool operator==(const PaintControl&) const = default;
};

// Where everything lies in a paint window of some size.
struct PaintLayout {
    static constexpr int MARGIN = 16, TOOL_W = 60, LEAST_BOTTOM_H = 64;
    static constexpr Point AREA_ORIGIN{92, 64};
    // The least room that shows the whole picture.
    static constexpr Size FULL_SIZE{AREA_ORIGIN.x + PaintEditor::IMAGE_SIZE.width + MARGIN,
                                    AREA_ORIGIN.y + PaintEditor::IMAGE_SIZE.height + LEAST_BOTTOM_H};

    explicit PaintLayout(Size client);

    PaintControl control_at(Point point) const;
    // The nearest place in the picture that the area's corner can show.
    Point clamp_view(Point view) const;
    Rect file_list_room() const;
    Point picker_corner() const;

    Size client;
    bool tall; // The tools have labels.
    CellGrid tools, sizes, swatches;
    Rect name_field, open, save, undo, clear;
    Rect area, color_tile;
};
