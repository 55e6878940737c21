#pragma once

#include "lib/desktop/pointer_router.h"
#include "lib/input/keyboard.h"

class HostLink;

// Gathers what every keyboard and pointer has reported, and hands each key to exactly one taker.
class InputRouter {
public:
    InputRouter(Shell& shell, HostLink* host_link);

    Keyboard& keyboard() { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    Point pointer() const { return pointer_.position(); }

    void handle_keys();
    void handle_mouse();
    void key(const KeyEvent& event);
    // Reads ahead for Ctrl+C. Everything else waits for the next frame.
    bool interrupt_key();

private:
    void poll_other_input();

    Shell& shell_;
    HostLink* host_link_;
    Keyboard keyboard_;
    Mouse mouse_;
    PointerRouter pointer_;
};
