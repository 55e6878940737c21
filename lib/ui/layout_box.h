#pragma once

#include <string>
#include <vector>

#include "lib/gfx/canvas.h"

// A box of a layout at the current size, in the coordinates of the picture it is drawn on, as the code that draws it
// tells it. What the layout leaves out has an empty box, or none, and tells no text.
struct LayoutBox {
    // Controls and texts never overlap one another; a band is a part of the window that the app always draws in; a
    // popup lies over the rest while it is open, next to the control that opened it.
    enum class Kind { CONTROL, TEXT, BAND, POPUP };
    // Whether the box's edges may cut a text wider than the box, as some places of the desktop do on purpose.
    enum class Cut { NEVER, CLIPPED };
    // Whether a text writes keys for the user to press, as a line of hints does, or shows something of the app's
    // own, as a count, a time or a result does, whose "3" is no key.
    enum class Writes { CONTENT, KEYS };

    Kind kind;
    std::string name;
    Rect rect;
    // What is written in the box, as it is drawn: a text cut to its room ends in "…". A control tells its label.
    std::string text = {};
    FontId font = Gfx::UI;
    Cut cut = Cut::NEVER;
    // The box that holds this one, as a button holds its label, or the control that opened this popup.
    std::string owner = {};
    // For a band that shows a part of something larger, as a board that its room cuts: where the whole of it lies.
    // Empty for a band that is all there is, or that scrolls through the rest.
    Rect whole = {};
    // For a control: the lines that it shows over the rest while the pointer rests on it, as a list of keys.
    std::vector<std::string> tip = {};
    // For a control with a tip: whether the tip shows now, and is drawn over the rest.
    bool tip_shown = false;
    Writes writes = Writes::CONTENT;
    // For a control with a tip: the controls that the tip leaves uncovered wherever it can, as those whose keys it
    // cannot write because they have none.
    std::vector<std::string> keep_clear = {};

    // "control 8 40 120 28 Save", then the text in quotes when there is one.
    std::string describe() const;
};
