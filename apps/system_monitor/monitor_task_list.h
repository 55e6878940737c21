#pragma once

#include "apps/system_monitor/monitor_layout.h"
#include "apps/system_monitor/task_table.h"
#include "lib/gfx/canvas.h"

// Paints the monitor's list of tasks and its End task button.
namespace MonitorTaskList {

void draw_panel(Canvas& backdrop, const MonitorLayout& layout);
// The rows from the first shown on, as many as the list has room for.
void draw(Canvas& canvas, const MonitorLayout& layout, const TaskTable& tasks, int first_row,
          const MonitorLayout::Target& hovered);

} // namespace MonitorTaskList
