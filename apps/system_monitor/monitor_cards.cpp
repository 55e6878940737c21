#include "apps/system_monitor/monitor_cards.h"

#include <fmt/core.h>

#include "lib/gfx/theme.h"
#include "lib/platform/port.h"
#include "lib/ruby/tessarine.h"
#include "lib/ui/ui.h"

namespace MonitorCards {
namespace {

enum Card { MEMORY, PROCESSOR, UPTIME, COLLECTOR };

constexpr std::string_view CARD_LABELS[] = {"Memory", "CPU busy", "Uptime", "Garbage collector"};
constexpr int BAR_H = 4;

void draw_line(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font) {
    canvas.text(line.origin(), UI::ellipsis(text, line.width(), font), color, font);
}

void draw_figure(Canvas& canvas, const MonitorLayout& layout, int card, std::string_view value,
                 std::string_view detail) {
    const MonitorLayout::CardLines lines = layout.card_lines(card);
    draw_line(canvas, lines.value, value, Theme::TEXT, layout.value_font(card, value));
    if (lines.detail)
        draw_line(canvas, *lines.detail, detail, Theme::FAINT, Gfx::SMALL);
}

void draw_memory(Canvas& canvas, const MonitorLayout& layout, const HW::MemoryStats& memory) {
    const int used = saturate<int>(memory.used_bytes / MIB), total = saturate<int>(memory.total_bytes / MIB);
    draw_figure(canvas, layout, MEMORY, fmt::format("{} MB", used), fmt::format("of {} MB mapped", total));

    const auto track = layout.card_lines(MEMORY).bar;
    if (!track)
        return;
    const int filled = std::max(track->width() * used / std::max(total, 1), BAR_H);
    canvas.rrect(*track, BAR_H / 2, Theme::BORDER);
    canvas.rrect(track->with_width(filled), BAR_H / 2, Theme::BLUE);
}

} // namespace

void draw_panels(Canvas& backdrop, const MonitorLayout& layout) {
    for (int card = 0; card < count_of(CARD_LABELS); ++card) {
        backdrop.rrect(layout.card(card), MonitorLayout::RADIUS, Theme::PANEL);
        draw_line(backdrop, layout.card_lines(card).label, CARD_LABELS[card], Theme::DIM, Gfx::SMALL);
    }
}

void draw_figures(Canvas& canvas, const MonitorLayout& layout, const LoadHistory& load) {
    const HW::MemoryStats memory = HW::hw_stat();
    draw_memory(canvas, layout, memory);
    draw_figure(canvas, layout, PROCESSOR, fmt::format("{}%", load.busy_percent()),
                fmt::format("{} frames/s", load.fps()));
    draw_figure(canvas, layout, UPTIME, uptime_text(Port::ticks()), "since boot");
    draw_figure(canvas, layout, COLLECTOR, fmt::format("{} runs", Tessarine::collections()),
                fmt::format("{} page faults", memory.page_faults));
}

std::string uptime_text(Ticks uptime) {
    const int64_t seconds = uptime / TICKS_PER_SECOND;
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace MonitorCards
