#pragma once

#include <optional>

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// The marks on the start and goal cells. Each is given the cell's square.
namespace TheseusMarkers {

void draw_start_marker(Canvas& canvas, Rect cell);
void draw_goal_marker(Canvas& canvas, Rect cell);
// The light on a goal that was reached. It beats while the pulse has an age, and is steady afterwards.
void draw_goal_pulse(Canvas& canvas, Rect cell, std::optional<Ticks> age);

} // namespace TheseusMarkers
