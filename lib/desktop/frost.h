#pragma once

#include <vector>

#include "lib/gfx/canvas.h"

// Frosted glass: the wallpaper, blurred while it is small and enlarged again tile by tile, where a panel needs it.
class Frost {
public:
    struct Panel {
        int radius;
        Color tint;
        int shadow_alpha;
    };

    // The start menu's and the switcher's.
    static constexpr Panel LARGE_PANEL{14, 0xC818192A, 140};

    // All that drawing a panel touches.
    static Rect with_shadow(Rect panel) { return panel.inset(-SHADOW); }

    explicit Frost(const Canvas& wallpaper);

    // Frosts another wallpaper of the same size in the canvases that this one has, so that a change of wallpaper needs
    // no memory of its own for the glass.
    void cover(const Canvas& wallpaper);

    // A canvas of the screen's size that is ready inside the area.
    const Canvas& glass(Rect area);
    void draw_panel(Canvas& back, Rect area, const Panel& panel);

private:
    static constexpr int SHRINK = 8, BLUR_RADIUS = 2, TILE_W = 160, TILE_H = 90, SHADOW = 24;

    void make_tile(int column, int row);

    Canvas small_, glass_;
    int columns_;
    std::vector<bool> ready_;
};
