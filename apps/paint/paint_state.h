#pragma once

#include "apps/paint/color_picker.h"
#include "apps/paint/paint_document.h"
#include "apps/paint/paint_layout.h"
#include "lib/ui/drop_list.h"

// All that a paint window shows.
struct PaintState {
    PaintEditor editor;
    PaintDocument document;
    DropList files{"No pictures saved yet"};
    ColorPicker picker;
    PaintControl hover;
    bool editing_name = false;
    Point view; // the picture's pixel in the corner of the area
};
