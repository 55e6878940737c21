/*
 * Runs the monitor's window: tick takes the samples, key and mouse change the selection, the view
 * or the scroll position, and draw paints the outcome. The layout is worked out anew from the
 * window's size, the pane and the tab at each use, so painting and hit tests agree on the places.
 * Panels, titles, tabs and the device list are kept in backdrop_, which is painted again when its
 * size differs or backdrop_stale_ is set. Whoever changes something painted there must set that
 * flag, as invalidate() alone would bring back the old picture.
 */
#include "apps/system_monitor/system_monitor.h"

#include <algorithm>

#include <fmt/core.h>

#include "apps/system_monitor/monitor_cards.h"
#include "apps/system_monitor/monitor_graph.h"
#include "apps/system_monitor/monitor_task_list.h"
#include "lib/desktop/redraw.h"
#include "lib/desktop/wm.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

constexpr int LOG_LINES_PER_PAGE = 8, LOG_LINES_PER_NOTCH = 3;

} // namespace

void SystemMonitor::draw(Canvas& canvas) {
    // The size is compared as well, because nothing here sets the flag when the window changes its
    // size.
    if (backdrop_stale_ || backdrop_.size() != client_size())
        paint_backdrop();
    const MonitorLayout places = layout();
    canvas.draw(backdrop_, {0, 0});
    if (places.cards_visible())
        MonitorCards::draw_figures(canvas, places, load());
    if (places.graphs_visible()) {
        MonitorGraph::draw(canvas, places.memory_graph(), load().memory(), Theme::BLUE);
        MonitorGraph::draw(canvas, places.busy_graph(), load().busy(), Theme::accent());
    }
    // Comes before the rows are drawn: tasks may have ended since the last time, and
    // first_task_row_ could then lie past the end of the table.
    follow_selection();
    if (places.task_list_visible())
        MonitorTaskList::draw(canvas, places, tasks_, first_task_row_, hovered_);
    if (places.side_panel_visible())
        side_panel_.draw_log(canvas, places);
    keys_.draw(canvas, layout_boxes());
}

// The task list's keys work only while it is shown: no task is ended out of sight.
void SystemMonitor::key(const KeyEvent& event) {
    // The button of keys is asked first, and an event that it takes goes no further.
    if (keys_.key(event, layout_boxes(), [this] { invalidate(); }))
        return;
    const bool tasks_shown = layout().task_list_visible();
    switch (event.key) {
    case Key::UP:
    case Key::DOWN:
        if (tasks_shown) {
            tasks_.move_selection(event.arrow()->y);
            // Done here and not left to draw, so that a Delete coming before the next drawing
            // finds the new selection in view.
            follow_selection();
        }
        break;
    case Key::DELETE:
        if (tasks_shown)
            end_selected_task();
        break;
    case Key::TAB: next_view(); break;
    case Key::PAGE_UP:
    case Key::PAGE_DOWN: scroll(event.key == Key::PAGE_UP ? LOG_LINES_PER_PAGE : -LOG_LINES_PER_PAGE); break;
    default: return;
    }
    invalidate();
}

void SystemMonitor::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    // The rows from the first shown, as they were drawn: tasks may have ended since, before the list follows.
    const auto target = layout().target_at(event.position(), std::max(count_of(tasks_.rows()) - first_task_row_, 0));
    if (event.is_move()) {
        if (keys_.hover(event.position(), layout_boxes()))
            invalidate();
        hover(target);
    } else if (event.is_press()) {
        press(target);
    } else if (event.is_wheel()) {
        // The sign is turned because positive lines lead back: a wheel value of 2 becomes -6, six
        // lines on towards the end.
        scroll(-event.wheel * LOG_LINES_PER_NOTCH);
    }
}

// The sampler sets the pace for the table too, so between samples neither the rows nor the picture
// change here.
void SystemMonitor::tick() {
    if (!sampler_.tick(Velmar::sched()))
        return;
    tasks_.sample(Velmar::sched());
    invalidate();
}

void SystemMonitor::paint_backdrop() {
    if (backdrop_.size() != client_size())
        backdrop_ = Canvas(client_size());
    backdrop_.clear(Theme::WINDOW);
    backdrop_stale_ = false;

    const MonitorLayout places = layout();
    if (places.cards_visible())
        MonitorCards::draw_panels(backdrop_, places);
    if (places.graphs_visible()) {
        MonitorGraph::draw_panel(backdrop_, places.memory_graph(), MonitorLayout::MEMORY_TITLE);
        MonitorGraph::draw_panel(backdrop_, places.busy_graph(), MonitorLayout::BUSY_TITLE);
    }
    if (places.task_list_visible())
        MonitorTaskList::draw_panel(backdrop_, places);
    if (places.side_panel_visible())
        side_panel_.draw_panel(backdrop_, places, hovered_.tab);
}

// Lists the places and texts as they are drawn, and is handed to keys_ for drawing and for input.
// The names "End task", "devices tab" and "log tab" are repeated in functions(), so a new name
// must be given in both.
std::vector<App::LayoutBox> SystemMonitor::layout_boxes() const {
    using Kind = LayoutBox::Kind;
    const MonitorLayout places = layout();
    std::vector<LayoutBox> boxes;
    const auto text = [&](std::string name, Rect line, const MonitorCards::Shown& shown) {
        boxes.push_back(
            {.kind = Kind::TEXT, .name = std::move(name), .rect = line, .text = shown.text, .font = shown.font});
    };
    for (int card = 0; card < MonitorLayout::CARDS && places.cards_visible(); ++card) {
        const MonitorLayout::CardLines lines = places.card_lines(card);
        const MonitorCards::CardTexts texts = MonitorCards::card_texts(places, load(), card);
        const std::string name = fmt::format("card {}", card);
        boxes.push_back({Kind::BAND, name, places.card(card)});
        text(name + " title", lines.label, texts.label);
        text(name + " figure", lines.value, texts.value);
        if (lines.detail)
            text(name + " detail", *lines.detail, texts.detail);
    }
    if (places.graphs_visible())
        for (const auto& [name, graph, title] :
             {std::tuple{"memory graph", places.memory_graph(), MonitorLayout::MEMORY_TITLE},
              {"busy graph", places.busy_graph(), MonitorLayout::BUSY_TITLE}}) {
            const MonitorLayout::GraphLines lines = MonitorLayout::graph_lines(graph);
            boxes.push_back({Kind::BAND, name, graph});
            text(std::string(name) + " title", lines.title,
                 {UI::ellipsis(title, lines.title.width(), Gfx::BOLD), Gfx::BOLD});
            boxes.push_back({Kind::TEXT, std::string(name) + " figure", lines.figure});
        }
    if (places.task_list_visible()) {
        boxes.push_back({Kind::BAND, "tasks", places.task_panel()});
        boxes.push_back({Kind::CONTROL, "End task", places.end_button()});
    }
    if (places.side_panel_visible()) {
        boxes.push_back({Kind::BAND, "side panel", places.side_panel()});
        boxes.push_back({Kind::CONTROL, "devices tab", places.tab(MonitorTab::DEVICES)});
        boxes.push_back({Kind::CONTROL, "log tab", places.tab(MonitorTab::KERNEL_LOG)});
        side_panel_.tell_devices(boxes, places);
    }
    if (const auto keys = places.keys_place())
        keys_.tell(boxes, functions(), *keys, client_rect());
    return boxes;
}

// The devices and the log are always within reach: by their tabs beside the task list, and by Tab where they take
// its place in turn. A task is ended only where the list shows it.
std::vector<App::Function> SystemMonitor::functions() const {
    const MonitorLayout places = layout();
    std::vector<Function> functions;
    if (places.task_list_visible() || !places.lists_visible())
        functions.push_back({"end the selected task", {"End task"}, "delete"});
    else
        functions.push_back({"show the tasks", {}, "tab"});
    functions.push_back({"show the devices", {"devices tab"}, "tab"});
    functions.push_back({"show the kernel log", {"log tab"}, "tab"});
    // The list in the task list's place has no scroll bar: its keys are written, in lines short enough for the list
    // of keys to show them whole clear of the grip.
    if (places.side_panel_visible() && !places.side_panel_beside()) {
        functions.push_back({"scroll the list back", {}, "pgup"});
        functions.push_back({"scroll the list on", {}, "pgdn"});
    }
    return functions;
}

// The tab's highlight is part of the backdrop, while those of the rows and the button are drawn
// each time. The comparison has to come before set_shown, which is given hovered_ to bring up to
// date.
void SystemMonitor::hover(const MonitorLayout::Target& target) {
    backdrop_stale_ |= target.tab != hovered_.tab;
    set_shown(*this, hovered_, target);
}

// A press on neither a tab nor the button nor a row clears the selection. The row under the
// pointer counts from the first shown: row 3 with first_task_row_ at 10 selects row 13 of the
// table.
void SystemMonitor::press(const MonitorLayout::Target& target) {
    if (target.tab)
        show_tab(*target.tab);
    else if (target.end_button)
        end_selected_task();
    else
        tasks_.select(target.task_row ? std::optional(first_task_row_ + *target.task_row) : std::nullopt);
    invalidate();
}

// The backdrop is stale even if the same tab is chosen again, since show() also takes the device
// list back to its top.
void SystemMonitor::show_tab(MonitorTab tab) {
    side_panel_.show(tab);
    backdrop_stale_ = true;
}

// Where the lists share one place, the round is tasks, devices, kernel log and tasks again. Beside
// the task list just the tab changes and pane_ keeps its value.
void SystemMonitor::next_view() {
    const MonitorTab other = side_panel_.tab() == MonitorTab::DEVICES ? MonitorTab::KERNEL_LOG : MonitorTab::DEVICES;
    if (layout().side_panel_beside())
        return show_tab(other);
    if (pane_ == MonitorPane::TASKS) {
        pane_ = MonitorPane::SIDE_PANEL;
        show_tab(MonitorTab::DEVICES);
    } else if (side_panel_.tab() == MonitorTab::DEVICES) {
        show_tab(MonitorTab::KERNEL_LOG);
    } else {
        pane_ = MonitorPane::TASKS;
        backdrop_stale_ = true;
    }
}

// The list of devices is drawn with the backdrop.
void SystemMonitor::scroll(int lines) {
    if (!side_panel_.scroll(lines, layout()))
        return;
    // The log needs no new backdrop, because it is drawn on the canvas each time.
    backdrop_stale_ |= side_panel_.tab() == MonitorTab::DEVICES;
    invalidate();
}

void SystemMonitor::follow_selection() {
    const int tasks = count_of(tasks_.rows()), shown = layout().task_rows(tasks).count();
    // With no row shown the lower bound, row + 1, would exceed the upper one, which std::clamp
    // does not allow.
    if (const TaskTable::Row* selected = tasks_.selected(); selected && shown > 0) {
        const int row = static_cast<int>(selected - tasks_.rows().data());
        // With 10 rows shown from row 8 on, a selected row 25 moves the first to 16 and a selected
        // row 3 moves it to 3; a row already in view moves nothing.
        first_task_row_ = std::clamp(first_task_row_, row - shown + 1, row);
    }
    // Keeps the last page full: 30 tasks with 10 shown begin at row 20 at the latest. It also
    // raises a negative first row to 0.
    first_task_row_ = std::clamp(first_task_row_, 0, std::max(tasks - shown, 0));
}

bool SystemMonitor::selection_shown() const {
    const TaskTable::Row* selected = tasks_.selected();
    if (!selected || !layout().task_list_visible())
        return false;
    // Counted from the first row shown, as in draw: with 10 rows shown from 16 on, row 25 is the
    // last in view and row 26 is not.
    const int row = static_cast<int>(selected - tasks_.rows().data()) - first_task_row_;
    return row >= 0 && row < layout().task_rows(count_of(tasks_.rows()) - first_task_row_).count();
}

// Only a task whose row is shown, and lit, is ended: never one that the user cannot see.
void SystemMonitor::end_selected_task() {
    if (!selection_shown())
        return;
    if (const auto name = tasks_.end_selected(Velmar::sched()))
        wm().notify("Ended " + *name);
}
