#pragma once

#include <string_view>

#include "apps/system_monitor/load_history.h"
#include "lib/gfx/canvas.h"

// A line graph of percentages that moves to the left, with the newest sample at its right edge.
namespace MonitorGraph {

void draw_panel(Canvas& backdrop, Rect panel, std::string_view label);
void draw(Canvas& canvas, Rect panel, const LoadHistory::Series& series, Color color);

} // namespace MonitorGraph
