#pragma once

#include <span>

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// The arrow. It is drawn straight onto the screen and never into the back buffer, so moving it repaints nothing.
class PointerSprite {
public:
    static constexpr Size SIZE{14, 22};

    explicit PointerSprite(Address framebuffer);

    // Puts it on the screen again if it has moved or a repainted rectangle has wiped it out.
    void update(const Canvas& back, Point tip, std::span<const Rect> repainted);

private:
    Address framebuffer_;
    Canvas arrow_, scratch_;
    Rect shown_;
};
