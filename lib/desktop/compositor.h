#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/desktop/desktop_icons.h"
#include "lib/desktop/drag.h"
#include "lib/desktop/overlay.h"
#include "lib/desktop/pointer_sprite.h"
#include "lib/desktop/window_stack.h"

// Paints the damaged rectangles into the back buffer, each from the lowest layer that shows, and presents them.
class Compositor {
public:
    // What lies on the wallpaper, bottom to top.
    struct Scene {
        const DesktopIcons& icons;
        const WindowStack& stack;
        const Drag& drag;
        std::vector<const Overlay*> overlays;
        // Below it the overlays hide everything else.
        Rect work_area;
    };

    Compositor(Scene scene, Damage& damage, std::shared_ptr<const Canvas> wallpaper, Address framebuffer);

    const std::shared_ptr<const Canvas>& wallpaper() const { return wallpaper_; }
    void set_wallpaper(std::shared_ptr<const Canvas> picture);
    Frost& frost() { return frost_; }

    void composite(Point pointer);
    // Puts a text on the screen at once. It stays until the next composite.
    void show_banner(std::string_view text);

private:
    // How many pixels of a large rectangle a window must hide for cutting the rectangle up to pay.
    static constexpr int64_t WORTH_SPLITTING = 20'000;

    void repaint(Rect rect);
    void compose(Rect rect);
    std::optional<int> hiding_window(Rect rect) const;
    void paint(Rect rect, std::optional<int> first_window);
    void draw_overlays();

    Scene scene_;
    Damage& damage_;
    std::shared_ptr<const Canvas> wallpaper_;
    Address framebuffer_;
    Canvas back_;
    Frost frost_;
    PointerSprite pointer_;
};
