#pragma once

#include "lib/ui/cell_grid.h"

// Where the parts of a start screen lie: one centred block of gem, title, subtitle, buttons and hint.
struct StartScreenLayout {
    StartScreenLayout(Size client, int mode_count, bool has_subtitle);

    bool compact;
    Rect gem;
    // The three lines span the room between the margins. One that is not shown has no height.
    Rect title;
    Rect subtitle;
    CellGrid buttons;
    Rect hint;
};
