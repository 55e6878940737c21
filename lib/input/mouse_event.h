#pragma once

#include <string_view>

#include "lib/gfx/geometry.h"

// The values are the numbers that Ruby code sees.
enum class MouseButton { NONE, LEFT, RIGHT, MIDDLE };

// One pointer event for one window, in the coordinates of its client area. While the window holds a press, they can
// lie outside it.
struct MouseEvent {
    enum class Kind { DOWN, UP, DRAG, MOVE, WHEEL };

    Kind kind;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::NONE;
    // Steps towards the user, which scroll down; negative away from the user.
    int wheel = 0;
    // 2 for the press that completes a double click.
    int clicks = 1;

    // The move to nowhere that tells a window that the pointer has left it.
    static MouseEvent leave() { return {Kind::MOVE, -1, -1}; }

    // What Ruby code calls the kind: "down", "up", "drag", "move" or "wheel".
    std::string_view kind_name() const;
    Point position() const { return {x, y}; }
    MouseEvent at(int new_x, int new_y) const { return {kind, new_x, new_y, button, wheel, clicks}; }

    // Of any button.
    bool is_press() const { return kind == Kind::DOWN; }
    bool is_left_press() const { return is_press() && button == MouseButton::LEFT; }
    bool is_double_click() const { return is_press() && clicks == 2; }
    bool is_release() const { return kind == Kind::UP; }
    bool is_drag() const { return kind == Kind::DRAG; }
    // Leaving is a move too, so a hit test of every move also clears the hover highlight.
    bool is_move() const { return kind == Kind::MOVE; }
    bool is_leave() const { return is_move() && x == -1 && y == -1; }
    bool is_wheel() const { return kind == Kind::WHEEL; }

    bool operator==(const MouseEvent&) const = default;
};
