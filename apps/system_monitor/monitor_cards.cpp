#include "apps/system_monitor/monitor_cards.h"

#include <fmt/core.h>

#include "lib/gfx/theme.h"
#include "lib/platform/port.h"
#include "lib/ruby/tessarine.h"

namespace MonitorCards {
namespace {

enum Card { MEMORY, PROCESSOR, UPTIME, COLLECTOR };

constexpr std::string_view CARD_LABELS[] = {"Memory", "CPU busy", "Uptime", "Garbage collector"};
constexpr int BAR_H = 4;

// A long text is clipped 8 pixels inside the card's right edge.
void draw_line(Canvas& canvas, Rect card, int top, std::string_view text, Color color, FontId font) {
    const auto clip = canvas.clipped(card.inset(0, 0, 8, 0));
    canvas.text(card.origin().moved(MonitorLayout::PADDING, top), text, color, font);
}

void draw_figure(Canvas& canvas, Rect card, std::string_view value, std::string_view detail) {
    draw_line(canvas, card, 26, value, Theme::TEXT, Gfx::TITLE);
    draw_line(canvas, card, 54, detail, Theme::FAINT, Gfx::SMALL);
}

void draw_memory(Canvas& canvas, Rect card, const HW::MemoryStats& memory) {
    const int used = saturate<int>(memory.used_bytes / MIB), total = saturate<int>(memory.total_bytes / MIB);
    draw_figure(canvas, card, fmt::format("{} MB", used), fmt::format("of {} MB mapped", total));

    const Rect track = card.inset(MonitorLayout::PADDING, 6).bottom_strip(BAR_H);
    const int filled = std::max(track.width() * used / std::max(total, 1), BAR_H);
    canvas.rrect(track, BAR_H / 2, Theme::BORDER);
    canvas.rrect(track.with_width(filled), BAR_H / 2, Theme::BLUE);
}

} // namespace

void draw_panels(Canvas& backdrop, const MonitorLayout& layout) {
    for (int card = 0; card < count_of(CARD_LABELS); ++card) {
        backdrop.rrect(layout.card(card), MonitorLayout::RADIUS, Theme::PANEL);
        draw_line(backdrop, layout.card(card), 10, CARD_LABELS[card], Theme::DIM, Gfx::SMALL);
    }
}

void draw_figures(Canvas& canvas, const MonitorLayout& layout, const LoadHistory& load) {
    const HW::MemoryStats memory = HW::hw_stat();
    draw_memory(canvas, layout.card(MEMORY), memory);
    draw_figure(canvas, layout.card(PROCESSOR), fmt::format("{}%", load.busy_percent()),
                fmt::format("{} frames/s", load.fps()));
    draw_figure(canvas, layout.card(UPTIME), uptime_text(Port::ticks()), "since boot");
    draw_figure(canvas, layout.card(COLLECTOR), fmt::format("{} runs", Tessarine::collections()),
                fmt::format("{} page faults", memory.page_faults));
}

std::string uptime_text(Ticks uptime) {
    const int64_t seconds = uptime / TICKS_PER_SECOND;
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace MonitorCards
