#pragma once

#include <optional>
#include <vector>

#include "lib/desktop/app_icon.h"
#include "lib/desktop/damage.h"
#include "lib/desktop/desktop_hooks.h"
#include "lib/desktop/pager.h"
#include "lib/ui/layout_box.h"

// The apps' icons on the wallpaper, in columns from the left and on as many pages as they need.
class DesktopIcons {
public:
    DesktopIcons(Damage& damage, const DesktopHooks& hooks, Rect work_area);

    void set_shortcuts(std::vector<Shortcut> shortcuts);
    // Where the desktop is free of icons.
    int right() const;

    // None while the pointer is not over the bare desktop.
    void hover(std::optional<Point> pointer);
    void press(Point pointer, int clicks);
    void key(const KeyEvent& event);
    void turn_page(int step);

    void draw(Canvas& back) const;
    // The tiles of the page shown and their labels, as the layout's checks see them.
    std::vector<LayoutBox> layout_boxes() const;

private:
    Rect tile(int index) const;
    std::optional<int> icon_at(Point point) const;
    void draw_icon(Canvas& back, int index) const;
    // The label as it is drawn under the icon, cut to its tile.
    std::string label(int index) const;
    Rect label_rect(int index) const;

    Damage& damage_;
    const DesktopHooks& hooks_;
    int rows_;
    Pager pager_;
    std::vector<Shortcut> shortcuts_;
    std::optional<int> hot_;
};
