/*
 * Paints the task list in two layers: draw_panel puts the panel and the heads of the columns on
 * the backdrop, and draw puts the rows, the button and its hint on the canvas above it. Both find
 * the columns through the same helpers, which keeps the figures under their heads. No state is
 * held here: the caller passes the first row, which must lie within the table, and what is
 * hovered.
 */
#include "apps/system_monitor/monitor_task_list.h"

#include <fmt/core.h>

#include "lib/ui/ui.h"

namespace MonitorTaskList {
namespace {

constexpr int PADDING = MonitorLayout::PADDING;
// The name begins this far from the left edge, and the share ends this far from the right one.
constexpr int NAME_COLUMN = 64, CPU_COLUMN = 96;
// A narrower list leaves out the column of runs, so that the share keeps its room after the name.
constexpr int LEAST_W_WITH_RUNS = 232;
constexpr int COLUMN_GAP = 12;
constexpr Color HOVER_VEIL = 0x14FFFFFF;
constexpr std::string_view END_TASK = "End task";

std::string_view label_of(const TaskTable::Row& task) {
    return task.name == "desktop" ? std::string_view("desktop (all windows)") : task.name;
}

bool runs_shown(Rect panel) {
    return panel.width() >= LEAST_W_WITH_RUNS;
}

// In a panel from 0 to 300 the share ends at 204 and the runs at 284; in one from 0 to 200 the
// runs are left out and the share ends at 184.
int share_right(Rect panel) {
    return panel.right() - (runs_shown(panel) ? CPU_COLUMN : PADDING);
}

void draw_row(Canvas& canvas, Rect box, const TaskTable::Row& task) {
    const int y = box.top() + 4, name_left = box.left() + NAME_COLUMN;
    canvas.text(box.left() + PADDING, y, std::to_string(task.pid), Theme::DIM, Gfx::MONO);
    // The share is drawn before the name, since its left edge limits the name's width: the name is
    // cut to end 12 pixels before it.
    const int share_left =
        UI::text_right(canvas, {share_right(box), y}, fmt::format("{}%", task.share), Theme::TEXT, Gfx::MONO);
    UI::text_fit(canvas, {name_left, y}, label_of(task), share_left - COLUMN_GAP - name_left, Theme::TEXT);
    if (runs_shown(box))
        UI::text_right(canvas, {box.right() - PADDING, y}, std::to_string(task.runs), Theme::DIM, Gfx::MONO);
}

void draw_end_button(Canvas& canvas, const MonitorLayout& layout, const TaskTable& tasks, bool hot) {
    const Rect button = layout.end_button();
    std::string hint = "select a task (↑ ↓)";
    if (tasks.can_end_selected()) {
        canvas.button(button, END_TASK, {.hot = hot, .primary = true});
        hint = fmt::format("pid {}  •  Del ends it", tasks.selected()->pid);
    } else {
        UI::disabled_button(canvas, button, END_TASK);
    }
    // After the button of keys, where the lists share one place.
    const auto keys = layout.keys_place();
    const int left = keys ? keys->right() + COLUMN_GAP : layout.task_panel().left() + PADDING;
    const int top = button.top() + (button.height() - Canvas::font_h(Gfx::SMALL)) / 2;
    // The hint is dropped where there is not even room for four ellipses, as a text cut so short
    // would tell nothing.
    if (const int room = button.left() - COLUMN_GAP - left; room >= Canvas::text_w(UI::ELLIPSIS, Gfx::SMALL) * 4)
        UI::text_fit(canvas, {left, top}, hint, room, Theme::FAINT, Gfx::SMALL);
}

} // namespace

void draw_panel(Canvas& backdrop, const MonitorLayout& layout) {
    const Rect panel = layout.task_panel();
    backdrop.rrect(panel, MonitorLayout::RADIUS, Theme::PANEL);
    if (!layout.compact_tasks())
        backdrop.text(panel.origin().moved(PADDING, 12), "Tasks", Theme::TEXT, Gfx::BOLD);
    const int y = panel.top() + layout.task_head_h() - 20;
    backdrop.text(panel.left() + PADDING, y, "PID", Theme::DIM, Gfx::SMALL);
    backdrop.text(panel.left() + NAME_COLUMN, y, "Name", Theme::DIM, Gfx::SMALL);
    UI::text_right(backdrop, {share_right(panel), y}, "CPU", Theme::DIM, Gfx::SMALL);
    if (runs_shown(panel))
        UI::text_right(backdrop, {panel.right() - PADDING, y}, "Runs", Theme::DIM, Gfx::SMALL);
}

void draw(Canvas& canvas, const MonitorLayout& layout, const TaskTable& tasks, int first_row,
          const MonitorLayout::Target& hovered) {
    // The grid counts from the first row shown. With 30 tasks, first_row 10 and room for 12, it
    // has 12 rows, for the tasks 10 to 21.
    const CellGrid rows = layout.task_rows(count_of(tasks.rows()) - first_row);
    for (int row = 0; row < rows.count(); ++row) {
        const TaskTable::Row& task = tasks.rows()[first_row + row];
        // Comparing addresses works because selected() points into the same rows, so the task must
        // be held by reference and not copied.
        const bool selected = &task == tasks.selected();
        if (selected || row == hovered.task_row)
            canvas.rrect(rows.rect(row).inset(8, 0), 6, selected ? Theme::SELECTION : HOVER_VEIL);
        draw_row(canvas, rows.rect(row), task);
    }
    draw_end_button(canvas, layout, tasks, hovered.end_button);
}

} // namespace MonitorTaskList
