#pragma once

#include "lib/desktop/frost.h"

// A piece of the desktop that floats above the windows.
class Overlay {
public:
    virtual ~Overlay() = default;

    // The back buffer's clip is the rectangle being painted. What is drawn there must not depend on the clip, and
    // whatever changes it must have been damaged.
    virtual void draw(Canvas& back, Frost& frost) const = 0;
};
