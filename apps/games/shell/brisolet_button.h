#pragma once

#include "lib/gfx/canvas.h"

// The state and look of the launcher's outlined buttons. They act at the press and look pressed until the release.
struct BrisoletButton {
    bool hot = false;
    bool down = false;

    void draw(Canvas& canvas, Rect box, std::string_view label, bool compact) const;
};
