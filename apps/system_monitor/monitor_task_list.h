#pragma once

#include "apps/system_monitor/monitor_layout.h"
#include "apps/system_monitor/task_table.h"
#include "lib/gfx/canvas.h"

// Paints the monitor's list of tasks and its End task button.
namespace MonitorTaskList {

void draw_panel(Canvas& backdrop, const MonitorLayout& layout);
void draw(Canvas& canvas, const MonitorLayout& layout, const TaskTable& tasks, const MonitorLayout::Target& hovered);

} // namespace MonitorTaskList
