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

// Where everything lies in a paint window of some size. A small window keeps room for the picture first: the palette
// shrinks to one row and then goes, its colour tile moving in among the tools, and the tools, sizes and file buttons
// that do not fit whole are left out. The tools keep their keys, the file buttons but Clear theirs, and the colour
// mixer gives every colour of the palette. The name field is never narrower than a name can be read and typed in: a
// bar without room for it gives it a row of its own above the picture.
struct PaintLayout {
    static constexpr int MARGIN = 16, TOOL_W = 60, LEAST_BOTTOM_H = 64;
    // The picture area's height that the palette gives way to.
    static constexpr int LEAST_AREA_H = 100;
    // The picture area's height that the name field's row of its own leaves at the least, in a window too narrow for
    // the field in the file bar.
    static constexpr int LEAST_NAMED_AREA_H = 60;
    static constexpr Point AREA_ORIGIN{92, 64};
    // The least room that shows the whole picture.
    static constexpr Size FULL_SIZE{AREA_ORIGIN.x + PaintEditor::IMAGE_SIZE.width + MARGIN,
                                    AREA_ORIGIN.y + PaintEditor::IMAGE_SIZE.height + LEAST_BOTTOM_H};

    explicit PaintLayout(Size client);

    PaintControl control_at(Point point) const;
    // The nearest place in the picture that the area's corner can show.
    Point clamp_view(Point view) const;
    // Below the Open button, or below the name field where the button is left out, and inside the window.
    Rect file_list_room() const;
    Rect file_list_opener() const;
    Rect picker_rect() const;

    // Each empty where it does not fit.
    Rect tool(int index) const { return index < shown_tools ? tools.rect(index) : Rect(); }
    Rect size(int index) const { return shows_sizes ? sizes.rect(index) : Rect(); }
    Rect swatch(int index) const { return index < shown_swatches ? swatches.rect(index) : Rect(); }

    Size client;
    bool tall; // The tools have labels.
    CellGrid tools, sizes, swatches;
    int shown_tools = 0, shown_swatches = 0;
    bool shows_sizes = false;
    // Empty where they do not fit.
    Rect name_field, open, save, undo, clear;
    Rect area, color_tile;
    // After the file bar's buttons, where the bar or the brush sizes leave out something that has a key.
    Rect keys;
    // The right end of the file bar's last control.
    int bar_right = 0;
};
