/*
 * Draws the cards in two layers. draw_panels puts the panels and labels on the backdrop, and
 * draw_figures puts the changing values, details and memory bar on the canvas. Both cut their
 * texts to the lines the layout gives. Memory, uptime and collector figures are read at the moment
 * of the call, while the processor's come from the recorded history.
 */
#include "apps/system_monitor/monitor_cards.h"

#include <fmt/core.h>

#include "lib/gfx/theme.h"
#include "lib/platform/port.h"
#include "lib/ruby/tessarine.h"
#include "lib/ui/ui.h"

namespace MonitorCards {
namespace {

// The order must match CARD_LABELS, since the same index picks the label, the figures and the
// place in the layout.
enum Card { MEMORY, PROCESSOR, UPTIME, COLLECTOR };

constexpr std::string_view CARD_LABELS[] = {"Memory", "CPU busy", "Uptime", "Garbage collector"};
constexpr int BAR_H = 4;

Shown fitted(std::string_view text, Rect line, FontId font) {
    return {UI::ellipsis(text, line.width(), font), font};
}

// The figure and the detail of a card, as they read now.
std::pair<std::string, std::string> figures(const LoadHistory& load, int card) {
    const HW::MemoryStats memory = HW::hw_stat();
    switch (card) {
    case MEMORY:
        return {fmt::format("{} MB", saturate<int>(memory.used_bytes / MIB)),
                fmt::format("of {} MB mapped", saturate<int>(memory.total_bytes / MIB))};
    case PROCESSOR: return {fmt::format("{}%", load.busy_percent()), fmt::format("{} frames/s", load.fps())};
    case UPTIME: return {uptime_text(Port::ticks()), "since boot"};
    default:
        return {fmt::format("{} runs", Tessarine::collections()), fmt::format("{} page faults", memory.page_faults)};
    }
}

void draw_memory_bar(Canvas& canvas, const MonitorLayout& layout) {
    const HW::MemoryStats memory = HW::hw_stat();
    const int used = saturate<int>(memory.used_bytes / MIB), total = saturate<int>(memory.total_bytes / MIB);
    const auto track = layout.card_lines(MEMORY).bar;
    // Compact cards have no bar.
    if (!track)
        return;
    // A track 200 wide with 96 of 512 MB used is filled for 37 pixels. A total below 1 MB counts
    // as 1, so nothing is divided by zero.
    const int filled = std::max(track->width() * used / std::max(total, 1), BAR_H);
    canvas.rrect(*track, BAR_H / 2, Theme::BORDER);
    canvas.rrect(track->with_width(filled), BAR_H / 2, Theme::BLUE);
}

} // namespace

// The value's font depends on the value itself, so the figures are needed before the texts can be
// fitted. A card without a detail line gets an empty detail.
CardTexts card_texts(const MonitorLayout& layout, const LoadHistory& load, int card) {
    const MonitorLayout::CardLines lines = layout.card_lines(card);
    const auto [value, detail] = figures(load, card);
    return {fitted(CARD_LABELS[card], lines.label, Gfx::SMALL),
            fitted(value, lines.value, layout.value_font(card, value)),
            lines.detail ? fitted(detail, *lines.detail, Gfx::SMALL) : Shown{{}, Gfx::SMALL}};
}

void draw_panels(Canvas& backdrop, const MonitorLayout& layout) {
    for (int card = 0; card < count_of(CARD_LABELS); ++card) {
        backdrop.rrect(layout.card(card), MonitorLayout::RADIUS, Theme::PANEL);
        const Rect line = layout.card_lines(card).label;
        const Shown label = fitted(CARD_LABELS[card], line, Gfx::SMALL);
        backdrop.text(line.origin(), label.text, Theme::DIM, label.font);
    }
}

void draw_figures(Canvas& canvas, const MonitorLayout& layout, const LoadHistory& load) {
    for (int card = 0; card < count_of(CARD_LABELS); ++card) {
        const MonitorLayout::CardLines lines = layout.card_lines(card);
        const CardTexts texts = card_texts(layout, load, card);
        canvas.text(lines.value.origin(), texts.value.text, Theme::TEXT, texts.value.font);
        if (lines.detail)
            canvas.text(lines.detail->origin(), texts.detail.text, Theme::FAINT, texts.detail.font);
    }
    draw_memory_bar(canvas, layout);
}

// Hours do not wrap into days: 90,187 seconds are 25 hours, 1,503 minutes % 60 = 3 and 7 seconds,
// so "25:03:07".
std::string uptime_text(Ticks uptime) {
    const int64_t seconds = uptime / TICKS_PER_SECOND;
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace MonitorCards
