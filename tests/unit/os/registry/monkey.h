#pragma once

#include <span>

#include "lib/base/dice.h"
#include "lib/input/mouse.h"
#include "tests/support/desktop/test_desktop.h"

// Works a desktop with keys and pointer, knowing nothing about its apps. The same seed makes the same moves.
// Events come in bursts, as they do on a slow machine: several of them between two frames.
class Monkey {
public:
    Monkey(TestDesktop& desktop, int seed);
    Monkey(const Monkey&) = delete;
    ~Monkey();

    // One move inside the focused window.
    void work_app();
    // One move among the windows: the menu, the switcher, the taskbar, title bars and grips.
    void work_desktop();

    // Key presses, pointer reports, resizes and closes so far.
    int events() const { return events_; }

private:
    struct Move {
        int weight;
        void (Monkey::*make)();
    };

    void make_one_of(std::span<const Move> moves);
    void interrupt_hog(Keyboard& keyboard);

    void press_keys();
    void type_line();
    void paste();
    void click_inside();
    void drag_inside();
    void turn_wheel();
    void resize();
    void wait();

    void choose_from_menu();
    void switch_windows();
    void show_desktop();
    void click_anywhere();
    void click_taskbar();
    void click_light();
    void drag_title_bar();
    void drag_grip();
    void close();

    void press(const KeyEvent& event);
    void report(Point on_screen, uint8_t buttons, int wheel = 0);
    void click(Point on_screen, uint8_t buttons = Mouse::LEFT);
    void drag(Point from, Point to, uint8_t buttons = Mouse::LEFT);
    void sometimes_show_frame();

    bool one_in(int cases) { return dice_.roll(cases) == 0; }
    auto any_of(const auto& choices) { return std::data(choices)[dice_.roll(std::ssize(choices))]; }
    Point any_point(Rect area);
    Rect screen() const;
    Rect focused(Rect (Window::*part)() const) const;
    uint8_t any_buttons();
    KeyEvent any_key();
    std::string any_word();

    TestDesktop& desktop_;
    WM& wm_;
    Dice dice_;
    int events_ = 0;
    int polls_in_move_ = 0;
};
