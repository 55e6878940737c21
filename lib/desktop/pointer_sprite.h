#pragma once

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// The arrow. It is drawn straight onto the screen and never into the back buffer, so moving it repaints nothing. Every
// copy of the back buffer to the screen goes through it, and the part under the arrow goes with the arrow on top: the
// screen never shows the place where it is without it, however long a repaint takes.
class PointerSprite {
public:
    static constexpr Size SIZE{14, 22};

    explicit PointerSprite(Address framebuffer);

    // Copies an area of the back buffer to the screen.
    void present(const Canvas& back, Rect area);
    // Shows it at its new place first, then gives back what it has left.
    void move(const Canvas& back, Point tip);

private:
    void show(const Canvas& back);

    Address framebuffer_;
    Canvas arrow_, scratch_;
    Rect shown_;
};
