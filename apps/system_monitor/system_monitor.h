#pragma once

#include "apps/system_monitor/load_sampler.h"
#include "apps/system_monitor/monitor_side_panel.h"
#include "apps/system_monitor/task_table.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// Shows how the machine is doing, and lets the user end a task. It is drawn only at a sample and on input.
class SystemMonitor : public App {
public:
    std::string title() const override { return "System Monitor"; }
    std::string icon_glyph() const override { return "▲"; }
    Color icon_color() const override { return 0xFF0EA5A4; }
    Size initial_size() const override { return {760, 548}; }
    bool ends_programs() const override { return true; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void closed() override { sampler_.stop(); }

    const LoadHistory& load() const { return sampler_.history(); }
    const TaskTable& tasks() const { return tasks_; }
    const MonitorSidePanel& side_panel() const { return side_panel_; }
    // The task that the top row of the list shows.
    int first_task_row() const { return first_task_row_; }
    MonitorLayout layout() const { return MonitorLayout(client_size(), pane_, side_panel_.tab()); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

private:
    void paint_backdrop();
    void hover(const MonitorLayout::Target& target);
    void press(const MonitorLayout::Target& target);
    void show_tab(MonitorTab tab);
    // Tab: the other tab beside the task list, or the next of the task list and the two tabs in their one place.
    void next_view();
    void scroll(int lines);
    // Scrolls the list as little as it must to show the selected task, and no further than its last row.
    void follow_selection();
    bool selection_shown() const;
    void end_selected_task();

    LoadSampler sampler_;
    TaskTable tasks_;
    MonitorSidePanel side_panel_;
    MonitorPane pane_ = MonitorPane::TASKS;
    int first_task_row_ = 0;
    KeysButton keys_;
    MonitorLayout::Target hovered_;
    // Everything that stays the same from one sample to the next.
    Canvas backdrop_;
    bool backdrop_stale_ = true;
};
