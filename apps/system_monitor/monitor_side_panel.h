#pragma once

#include <optional>
#include <vector>

#include "apps/system_monitor/monitor_layout.h"
#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"

// The panel beside the task list, which shows either the PCI devices or the end of the kernel log.
class MonitorSidePanel {
public:
    MonitorTab tab() const { return tab_; }
    void show(MonitorTab tab);
    // The tab on show: positive lines lead back to older lines of the log, and up the list of devices, which a low
    // panel shows a part of. It answers whether the panel is shown.
    bool scroll(int lines, const MonitorLayout& layout);
    int first_log_line(const MonitorLayout& layout) const;
    int first_device(const MonitorLayout& layout) const;

    // With the tabs and the devices.
    void draw_panel(Canvas& backdrop, const MonitorLayout& layout, std::optional<MonitorTab> hovered) const;
    void draw_log(Canvas& canvas, const MonitorLayout& layout) const;
    // The names of the devices in view as they are drawn, and the list's scroll bar, while the devices are on show.
    void tell_devices(std::vector<App::LayoutBox>& boxes, const MonitorLayout& layout) const;

private:
    MonitorTab tab_ = MonitorTab::DEVICES;
    // Counted from the newest line, so the view moves along as the log grows.
    int log_back_ = 0;
    int device_first_ = 0;
};
