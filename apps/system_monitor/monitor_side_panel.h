#pragma once

#include <optional>

#include "apps/system_monitor/monitor_layout.h"
#include "lib/gfx/canvas.h"

// The panel beside the task list, which shows either the PCI devices or the end of the kernel log.
class MonitorSidePanel {
public:
    MonitorTab tab() const { return tab_; }
    void show(MonitorTab tab);
    // Positive lines lead back to older ones. It answers whether the log is the tab on show.
    bool scroll_log(int lines, const MonitorLayout& layout);
    int first_log_line(const MonitorLayout& layout) const;

    // With the tabs and the devices.
    void draw_panel(Canvas& backdrop, const MonitorLayout& layout, std::optional<MonitorTab> hovered) const;
    void draw_log(Canvas& canvas, const MonitorLayout& layout) const;

private:
    MonitorTab tab_ = MonitorTab::DEVICES;
    // Counted from the newest line, so the view moves along as the log grows.
    int log_back_ = 0;
};
