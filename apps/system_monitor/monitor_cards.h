#pragma once

#include <string>

#include "apps/system_monitor/load_history.h"
#include "apps/system_monitor/monitor_layout.h"
#include "lib/gfx/canvas.h"

// The four cards across the top of the monitor: memory, processor, uptime and garbage collector.
namespace MonitorCards {

void draw_panels(Canvas& backdrop, const MonitorLayout& layout);
void draw_figures(Canvas& canvas, const MonitorLayout& layout, const LoadHistory& load);

// A card's texts, each as it is drawn in its line.
struct Shown {
    std::string text;
    FontId font;
};
struct CardTexts {
    Shown label, value, detail;
};
CardTexts card_texts(const MonitorLayout& layout, const LoadHistory& load, int card);

// "25:03:07"
std::string uptime_text(Ticks uptime);

} // namespace MonitorCards
