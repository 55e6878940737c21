#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop/overlay.h"
#include "lib/desktop/start_menu.h"
#include "lib/desktop/window_stack.h"
#include "lib/platform/hw.h"

// The strip along the bottom of the screen: the start button, a button for each window, Settings, the clock, and the
// edge that shows the desktop. When the windows are too many for their buttons to show their icons, the bar shows a
// page of them at a time, and a button after them that turns to the next page; the page follows the focus.
class Taskbar final : public Overlay {
public:
    static constexpr std::string_view SETTINGS_APP = "Settings";

    Taskbar(Damage& damage, const DesktopHooks& hooks, WindowStack& stack, StartMenu& menu, Rect area);

    Rect area() const { return area_; }
    Rect start_zone() const;

    // Prepares the empty bar, once for each wallpaper.
    void make_glass(Frost& frost);
    void set_settings_icon(AppIcon icon);

    void hover(Point pointer);
    void press(Point pointer);
    // Catches up with the windows, the start menu and the time.
    void refresh(Ticks now);

    void draw(Canvas& back, Frost& frost) const override;
    // On the screen, for the layout's checks.
    std::vector<App::LayoutBox> layout_boxes() const;

private:
    static constexpr Ticks CLOCK_CHECK_TICKS = 50;

    // How the window buttons share the room before the settings button.
    struct Pages {
        int slot;     // the width of a window's button and the gap after it
        int per_page; // at least one
        int count;    // at least one
    };

    Rect show_desktop_zone() const;
    Rect settings_zone() const;
    Pages pages() const;
    int shown_page(const Pages& pages) const;
    // Empty while all the windows fit on one page.
    Rect page_zone(const Pages& pages) const;
    std::string page_label(const Pages& pages) const;
    // The windows of the page that is shown, with the column of each.
    template <typename Visit>
    void for_each_shown(Visit visit) const;
    void follow_focus();
    void read_clock();
    // Where a window's button is drawn in its column, and its title, when the button is wide enough for one.
    static Rect button_rect(Rect column);
    static std::optional<Rect> icon_rect(Rect column);
    static std::optional<Rect> title_rect(Rect column);
    Rect time_rect() const;
    Rect date_rect() const;

    void draw_start_button(Canvas& back) const;
    void draw_window_button(Canvas& back, const Window& window, Rect column) const;
    void draw_page_button(Canvas& back, const Pages& pages) const;
    void draw_settings_button(Canvas& back) const;
    void draw_clock(Canvas& back) const;

    Damage& damage_;
    const DesktopHooks& hooks_;
    WindowStack& stack_;
    StartMenu& menu_;
    Rect area_;
    Canvas glass_;
    AppIcon settings_icon_;
    bool settings_hot_ = false;
    std::string time_, date_;
    int clock_left_;
    std::optional<Ticks> clock_checked_;
    int64_t seen_revision_ = 0;
    int page_ = 0;
    // The focus as the page last followed it.
    std::weak_ptr<const Window> seen_focus_;
    bool seen_menu_open_ = false;
};
