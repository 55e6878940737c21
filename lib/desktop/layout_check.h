#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/desktop/app.h"

class Window;

// The rules that every layout keeps at every size, the apps' and the desktop's own alike: each box drawn in is of some
// size and inside its room, a text fits its box unless it is cut with an ellipsis or its place clips it, no two
// controls or texts lie over one another, a band shows something and, when it shows a part of something larger, is cut
// by nothing, a popup stands next to the control that opened it, and every function that the window is there for has
// its control shown whole or its key written in the window, by a hint or a list of keys; an app with controls tells
// its functions. Each fault is one readable line.
namespace LayoutCheck {

// A key of a function as the window writes it: "ctrl+s" as "Ctrl+S", "delete" as "Del", "+" as "+".
std::string written_key(std::string_view key);

// Whether a control of the function, or the one that brings its controls back, is shown whole with its label inside
// the room.
bool reached(const App::Function& function, std::span<const App::LayoutBox> boxes, Rect room);
// Whether the cover lies over every control of the function that is shown whole, and there is one.
bool hidden_by(const App::Function& function, std::span<const App::LayoutBox> boxes, Rect room, Rect cover);
// Where the tip of a control shows in the room: below it, above it, right or left of it, wherever it covers the
// fewest of the controls that it keeps clear, needs the fewest columns, covers nothing of the control and, of the
// other controls among the boxes, as few as it can; its lines in the small font inside a margin of TIP_PAD, in as many
// columns as a low room needs, its lines and its frame clear of the grip in the room's corner. In a room too small for
// them, its lines are cut with an ellipsis to the room's width.
constexpr int TIP_PAD = 7, TIP_COLUMN_GAP = 12;
struct Tip {
    Rect rect;
    std::vector<Point> lines;       // the top left corner of each
    std::vector<std::string> texts; // as drawn
    bool cut = false;               // whether a line ends in an ellipsis
};
Tip tip(const App::LayoutBox& control, Rect room, std::span<const App::LayoutBox> boxes = {});
// Whether the grip in the corner of a window's client area of this size lies over a line of the tip.
bool grip_over(const Tip& tip, Size client);

// How far a popup may stand from the control that opened it.
constexpr int POPUP_REACH = 8;

// Boxes in the coordinates of the picture they are drawn on, which is their room.
std::vector<std::string> faults(std::span<const App::LayoutBox> boxes, const Canvas& drawn,
                                std::span<const App::Function> functions = {});
// Boxes that hold no band, in a room of the screen.
std::vector<std::string> faults(std::span<const App::LayoutBox> boxes, Rect room);
// Those of the window's app on its canvas, then those of its frame. A window whose app has yet to draw what its
// layout tells, as before its first frame or right after a resize, is drawn first.
std::vector<std::string> window_faults(Window& window);

} // namespace LayoutCheck
