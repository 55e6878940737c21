#pragma once

#include <optional>
#include <vector>

#include "lib/desktop/app.h"
#include "lib/desktop/app_icon.h"
#include "lib/desktop/damage.h"
#include "lib/desktop/desktop_hooks.h"
#include "lib/desktop/overlay.h"
#include "lib/desktop/pager.h"

// The panel of apps above the start button. Its items are numbered: the apps in their order, then Restart.
class StartMenu final : public Overlay {
public:
    StartMenu(Damage& damage, const DesktopHooks& hooks, Rect work_area);

    void set_shortcuts(std::vector<Shortcut> shortcuts);

    bool is_open() const { return open_; }
    bool covers(Point point) const { return open_ && layout_.panel.contains(point); }
    void toggle();

    // These are for the open menu.
    void key(const KeyEvent& event);
    void hover(Point pointer) { highlight(item_at(pointer)); }
    void press(Point pointer);
    void turn_page(int step);

    void draw(Canvas& back, Frost& frost) const override;
    // On the screen while it is open, for the layout's checks.
    std::vector<App::LayoutBox> layout_boxes() const;

private:
    struct Layout {
        explicit Layout(Rect work_area);

        Rect footer() const;

        int columns, column_w, rows;
        Rect panel;
    };

    int restart_item() const { return count_of(shortcuts_); }
    Rect item_rect(int item) const;
    // Where an item's name is written: as high as a line, from its left to the item's right.
    static Rect label_rect(Rect item);
    Rect heading_rect() const;
    Rect tagline_rect() const;
    std::optional<int> item_at(Point point) const;

    void highlight(std::optional<int> item);
    void step_row(int step);
    void step_column(int step);
    void jump_to_letter(const KeyEvent& event);
    void choose(std::optional<int> item);
    void damage_panel();

    void draw_app(Canvas& back, int item) const;
    void draw_footer(Canvas& back) const;

    Damage& damage_;
    const DesktopHooks& hooks_;
    Layout layout_;
    Pager pager_;
    std::vector<Shortcut> shortcuts_;
    bool open_ = false;
    std::optional<int> hot_;
};
