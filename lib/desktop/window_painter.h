#pragma once

#include "lib/desktop/window.h"

// Draws a window as it stands on the desktop: its app's picture inside a shadow, a title bar, an outline and a grip.
class WindowPainter {
public:
    WindowPainter(Canvas& back, const Window& window, const Window* focused);

    void draw() const;

private:
    struct Look;

    void draw_title_bar() const;
    void draw_grip() const;

    Canvas& back_;
    const Window& window_;
    const Look& look_;
};
