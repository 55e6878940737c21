/*
 * Paints the panel with its two tabs and turns scroll steps into a position in the device list or
 * the log. The tabs and the devices go onto the backdrop, while draw_log paints onto the canvas it
 * is given, so a scrolled device list shows once the caller has painted the backdrop again. The
 * log's position counts from its end and the devices' from their start. Both are fitted to the
 * layout whenever they are read, as the window may have changed its size since they were set.
 */
#include "apps/system_monitor/monitor_side_panel.h"

#include <utility>

#include <fmt/core.h>

#include "lib/platform/pci.h"
#include "lib/platform/serial.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PADDING = MonitorLayout::PADDING, ROW_H = MonitorLayout::ROW_H, LOG_LINE_H = MonitorLayout::LOG_LINE_H;
constexpr int TABS_H = 40;
constexpr Color SHOWN_TAB = 0x26FFFFFF, HOVERED_TAB = 0x12FFFFFF;
constexpr std::pair<MonitorTab, std::string_view> SIDE_TABS[] = {
    {MonitorTab::DEVICES, "PCI devices"},
    {MonitorTab::KERNEL_LOG, "Kernel log"},
};

// The line is one of PCI::scan(): the address and the ids, two spaces, and the name.
constexpr size_t ADDRESS_LENGTH = std::string_view("00:01.0  8086:7000").size();

// The name as its row shows it, cut with an ellipsis to the row, clear of the scroll bar right of it.
std::string device_name(Rect row, std::string_view line) {
    // The address part is 18 characters long, so the name begins at index 20; substr throws for a
    // line shorter than that.
    const std::string_view name = line.substr(ADDRESS_LENGTH + 2);
    return UI::ellipsis(name == "?" ? "Unknown device" : name, row.width());
}

void draw_device(Canvas& canvas, Rect row, std::string_view line) {
    const std::string_view address = line.substr(0, ADDRESS_LENGTH);
    // The name comes first, because its end decides whether the address has room. With the row's
    // right edge at 300 and an address 100 wide, the address is drawn if the name ends before 188.
    const int name_end = canvas.text(row.origin(), device_name(row, line), Theme::TEXT);
    if (row.right() - Canvas::text_w(address, Gfx::SMALL) > name_end + 12)
        UI::text_right(canvas, {row.right(), row.top() + 2}, address, Theme::FAINT, Gfx::SMALL);
}

Rect device_list(Rect panel) {
    return panel.inset(PADDING, TABS_H, PADDING, 0);
}

// A panel 200 high leaves 160 under the tabs, which holds six whole rows of 24. One row is counted
// even where none fits.
int device_rows(Rect panel) {
    return std::max(device_list(panel).height() / ROW_H, 1);
}

Rect device_row(Rect list, int row) {
    return list.top_strip(ROW_H).moved(0, row * ROW_H);
}

// The negative inset widens the area into the panel's right padding, so that the scroll bar lies
// beside the names and not over them.
Rect device_scroll_area(Rect list, int rows) {
    return list.with_height(rows * ROW_H).inset(0, 0, -PADDING, 0);
}

void draw_devices(Canvas& canvas, Rect panel, int first) {
    const Rect list = device_list(panel);
    const std::vector<std::string> lines = PCI::scan();
    const int rows = device_rows(panel);
    {
        // The inner block ends the clip before the scroll bar is drawn.
        const auto clip = canvas.clipped(panel.inset(0, 0, 8, 0));
        for (int row = 0; row < rows && first + row < count_of(lines); ++row)
            draw_device(canvas, device_row(list, row), lines[first + row]);
    }
    UI::scrollbar(canvas, device_scroll_area(list, rows), first, rows, count_of(lines));
}

int lines_out_of_view(const MonitorLayout& layout) {
    return std::max(count_of(Serial::lines()) - layout.log_rows(), 0);
}

int devices_out_of_view(const MonitorLayout& layout) {
    return std::max(count_of(PCI::scan()) - device_rows(layout.side_panel()), 0);
}

} // namespace

void MonitorSidePanel::show(MonitorTab tab) {
    tab_ = tab;
    log_back_ = 0;
    device_first_ = 0;
}

// Steps for the devices start from first_device(), the row really at the top, since the stored one
// may lie past the end after the window grew. The answer is true even if the list was already at
// its end.
bool MonitorSidePanel::scroll(int lines, const MonitorLayout& layout) {
    if (!layout.side_panel_visible())
        return false;
    if (tab_ == MonitorTab::KERNEL_LOG)
        log_back_ = std::clamp(log_back_ + lines, 0, lines_out_of_view(layout));
    else
        device_first_ = std::clamp(first_device(layout) - lines, 0, devices_out_of_view(layout));
    return true;
}

int MonitorSidePanel::first_device(const MonitorLayout& layout) const {
    return std::min(device_first_, devices_out_of_view(layout));
}

// With 100 lines, 12 rows and a view 5 lines back, the top line is 88 - 5 = 83.
int MonitorSidePanel::first_log_line(const MonitorLayout& layout) const {
    return std::max(lines_out_of_view(layout) - log_back_, 0);
}

void MonitorSidePanel::draw_panel(Canvas& backdrop, const MonitorLayout& layout,
                                  std::optional<MonitorTab> hovered) const {
    backdrop.rrect(layout.side_panel(), MonitorLayout::RADIUS, Theme::PANEL);
    for (const auto& [tab, label] : SIDE_TABS) {
        if (layout.tab(tab).empty())
            continue;
        const bool shown = tab == tab_;
        if (shown || tab == hovered)
            backdrop.rrect(layout.tab(tab), UI::CONTROL_RADIUS, shown ? SHOWN_TAB : HOVERED_TAB);
        backdrop.text_center(layout.tab(tab), label, shown ? Theme::TEXT : Theme::DIM, shown ? Gfx::BOLD : Gfx::UI);
    }
    if (tab_ == MonitorTab::DEVICES)
        draw_devices(backdrop, layout.side_panel(), first_device(layout));
}

// Uses the same row places and cut names as draw_devices, so the two must change together. A name
// carries the device's index in the scan, not its row on the screen.
void MonitorSidePanel::tell_devices(std::vector<App::LayoutBox>& boxes, const MonitorLayout& layout) const {
    if (tab_ != MonitorTab::DEVICES || !layout.side_panel_visible())
        return;
    const Rect list = device_list(layout.side_panel());
    const std::vector<std::string> lines = PCI::scan();
    const int rows = device_rows(layout.side_panel()), first = first_device(layout);
    for (int row = 0; row < rows && first + row < count_of(lines); ++row) {
        const Rect line = device_row(list, row);
        std::string name = device_name(line, lines[first + row]);
        // The members are initialized in the order written: the width is measured before the name
        // is moved away.
        boxes.push_back({.kind = App::LayoutBox::Kind::TEXT,
                         .name = fmt::format("device {}", first + row),
                         .rect = line.with_width(std::min(Canvas::text_w(name), line.width())),
                         .text = std::move(name)});
    }
    boxes.push_back(
        UI::scrollbar_box("devices scroll bar", device_scroll_area(list, rows), first, rows, count_of(lines)));
}

void MonitorSidePanel::draw_log(Canvas& canvas, const MonitorLayout& layout) const {
    if (tab_ != MonitorTab::KERNEL_LOG)
        return;
    const auto& lines = Serial::lines();
    const int rows = layout.log_rows(), first = first_log_line(layout);
    const Rect list = layout.side_panel().moved(0, TABS_H).with_height(rows * LOG_LINE_H);
    const Rect text = list.inset(PADDING, 4, PADDING + 4, 0);
    if (lines.empty())
        canvas.text(text.origin(), "Nothing logged yet", Theme::FAINT, Gfx::SMALL);
    for (int row = 0; row < rows && first + row < count_of(lines); ++row)
        UI::text_fit(canvas, text.origin().moved(0, row * LOG_LINE_H), lines[first + row], text.width(), Theme::DIM,
                     Gfx::SMALL);
    UI::scrollbar(canvas, list, first, rows, count_of(lines));
}
