#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop/desktop_hooks.h"
#include "lib/desktop/window.h"
#include "lib/sched/scheduler.h"

class HostLink;
class InputRouter;
struct Shell;

// The window manager: it runs the desktop's frame and is the face that the pieces of the desktop show to everyone else.
// Nothing here yields, so any task may call it. What takes a window does nothing for one that is closed, or for none.
class WM final : public Scheduler::Desktop {
public:
    static constexpr int TASKBAR_H = 48;

    // The wallpaper has the screen's size and the framebuffer is its top left pixel. There need not be a host link.
    WM(std::shared_ptr<const Canvas> wallpaper, Address framebuffer, HostLink* host_link);
    WM(const WM&) = delete;
    ~WM() override;

    // There is one at a time.
    static WM& current();

    // Takes the input, ticks and draws the apps, and brings the screen up to date.
    void frame();

    Size size() const { return size_; }
    int w() const { return size_.width; }
    int h() const { return size_.height; }
    int bar_top() const { return h() - TASKBAR_H; }
    // The screen above the taskbar.
    Rect work_area() const { return Rect::at(0, 0, w(), bar_top()); }

    // What must be free, once the garbage has been collected, for a window to open; and for one of the system's own
    // apps that the desktop opens for the user where the programs hold the rest, since the user must be able to open a
    // Terminal and end what holds the memory however much they hold (see MemoryWatch::room_for_the_desktop). Programs'
    // code never takes the last 12 MB (see boot/syscalls.cpp).
    static constexpr int64_t ROOM_TO_OPEN = 32 * MIB, ROOM_FOR_THE_DESKTOP = 8 * MIB;
    // What the desktop's own windows leave free, as they open and grow, for the work of the apps that are open; and
    // what the desktop wants free to open any other of its own apps, however much the programs hold, so that what it
    // keeps for itself stays for the way out (App::ends_programs).
    static constexpr int64_t ROOM_FOR_WORK = 16 * MIB;

    // An app that has an open window already keeps it, and gets the focus. Without `room` for a new one, a notice says
    // so and there is none.
    std::shared_ptr<Window> open(std::shared_ptr<App> app, int64_t room = ROOM_TO_OPEN);
    void close(std::shared_ptr<Window> window);
    // Also raises and restores it. None takes the focus from every window.
    void focus(std::shared_ptr<Window> window);
    void minimize(std::shared_ptr<Window> window);
    // Maximizes it, or puts it back.
    void maximize(std::shared_ptr<Window> window);
    // Minimizes every window, or brings them back.
    void toggle_desktop();
    // The windows that toggle_desktop() would minimize now, or else bring back.
    WindowList toggled_by_desktop() const;

    // Bottom to top, minimized ones included. It is a copy, so windows may close while it is walked.
    WindowList windows() const;
    std::shared_ptr<Window> focused() const;
    // What is wrong with the layout of the taskbar, of the switcher and the start menu while they are shown, of the
    // desktop's icons and the notices, and of each shown window's frame; each is one readable line.
    std::vector<std::string> layout_faults() const;

    // Shows a text in the top right corner for three seconds.
    void notify(std::string_view text);
    // The texts on show, oldest first.
    std::vector<std::string> notices() const;
    // Tells the log and the user what has brought an app down; the line counts in the part of the program that the app
    // counts in, if any.
    void report_failure(std::string_view app_name, const Error& failure, const Serial::Whose& about = {});
    // The panel above the taskbar in which the tour explains itself.
    void show_caption(std::string_view heading, std::string_view text, std::string_view hint);
    void hide_caption();
    bool caption_shown() const;

    void set_shortcuts(std::vector<Shortcut> in_menu, std::vector<Shortcut> on_desktop);
    // A picture of the screen's size.
    const std::shared_ptr<const Canvas>& wallpaper() const;
    void set_wallpaper(std::shared_ptr<const Canvas> picture);
    // Has every app draw again and repaints the screen.
    void accent_changed();
    void damage_all();

    // Routes a key as if it had been pressed.
    void key(const KeyEvent& event);
    Keyboard& keyboard();
    Mouse& mouse();
    DesktopHooks& hooks();

    void drain_stdout() override;
    void drain_stdout(const std::weak_ptr<OutputSink>& sink, const Serial::Whose& whose) override;
    bool interrupt_key() override;
    void announce(std::string_view text) override;

private:
    void bury_closed_windows();

    Size size_;
    std::unique_ptr<Shell> shell_;
    std::unique_ptr<InputRouter> input_;
};
