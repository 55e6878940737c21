#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/desktop/app.h"

class Window;

// The rules that every layout keeps at every size, the apps' and the desktop's own alike: each box drawn in is of some
// size and inside its room, a text fits its box unless it is cut with an ellipsis or its place clips it, no two
// controls or texts lie over one another, a band shows something, and a popup stands next to the control that opened
// it. Each fault is one readable line.
namespace LayoutCheck {

// How far a popup may stand from the control that opened it.
constexpr int POPUP_REACH = 8;

// Boxes in the coordinates of the picture they are drawn on, which is their room.
std::vector<std::string> faults(std::span<const App::LayoutBox> boxes, const Canvas& drawn);
// Boxes that hold no band, in a room of the screen.
std::vector<std::string> faults(std::span<const App::LayoutBox> boxes, Rect room);
// Those of the window's app on its canvas, then those of its frame.
std::vector<std::string> window_faults(const Window& window);

} // namespace LayoutCheck
