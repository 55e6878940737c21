#pragma once

#include <functional>
#include <string>

class Keyboard;
class Mouse;
struct KeyEvent;

// Where the layers above the window manager plug into it. Every hook starts as one that does nothing.
struct DesktopHooks {
    // The user chose an app by its name, or Restart.
    std::function<void(std::string name)> launch = [](std::string) {};
    std::function<void()> restart = [] {};

    // Runs before a new window is placed.
    std::function<void()> before_open = [] {};
    // Sees every key first, and answers whether it has used it up.
    std::function<bool(const KeyEvent&)> take_key = [](const KeyEvent&) { return false; };
    // Ctrl+C came: answers whether it stopped something that the desktop itself started, such as an app it opens.
    std::function<bool()> interrupt = [] { return false; };
    // Runs before every press of a mouse button is handled.
    std::function<void()> before_press = [] {};

    // Feeds in what keyboards and mice other than the PS/2 ones have reported.
    std::function<void(Keyboard&, Mouse&)> poll_devices = [](Keyboard&, Mouse&) {};
};
