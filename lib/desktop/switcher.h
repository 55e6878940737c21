#pragma once

#include <vector>

#include "lib/desktop/overlay.h"
#include "lib/desktop/window_stack.h"

// The row of windows that Alt+Tab shows, from the top of the stack down, with one of them chosen.
class Switcher final : public Overlay {
public:
    Switcher(Damage& damage, WindowStack& stack, Rect work_area)
        : damage_(damage), stack_(stack), work_area_(work_area) {}

    bool active() const { return !offered_.empty(); }

    // The choice begins at the window under the top one, or with Shift at the lowest.
    void start(const KeyEvent& alt_tab);
    void key(const KeyEvent& event);
    // Brings the chosen window to the front.
    void finish();
    // Drops the windows that have closed, and shows new titles.
    void refresh();

    void draw(Canvas& back, Frost& frost) const override;
    // On the screen while it is shown, for the layout's checks.
    std::vector<App::LayoutBox> layout_boxes() const;

private:
    Rect panel() const;
    Rect tile(int index) const;
    // The part of a tile that shows its title.
    static Rect title_rect(Rect tile);
    void damage_panel();
    void stop();
    void draw_tile(Canvas& back, int index) const;

    Damage& damage_;
    WindowStack& stack_;
    Rect work_area_;
    WindowList offered_;
    int chosen_ = 0;
    int64_t seen_revision_ = 0;
};
