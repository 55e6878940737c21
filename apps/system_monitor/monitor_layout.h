#pragma once

#include <optional>

#include "lib/ui/cell_grid.h"

enum class MonitorTab { DEVICES, KERNEL_LOG };

// Where the monitor's parts lie in a window of some size: four cards, two graphs under them and, if there is room, the
// task list beside a panel with two tabs.
class MonitorLayout {
public:
    static constexpr int PADDING = 16, RADIUS = 10, ROW_H = 24, LOG_LINE_H = 17;

    // What lies under the pointer.
    struct Target {
        std::optional<int> task_row;
        std::optional<MonitorTab> tab;
        bool end_button = false;

        bool operator==(const Target&) const = default;
    };

    explicit MonitorLayout(Size client);

    Rect card(int index) const { return cards_.rect(index); }
    Rect memory_graph() const { return graphs_.rect(0); }
    Rect busy_graph() const { return graphs_.rect(1); }

    bool lists_visible() const { return lists_visible_; }
    Rect task_panel() const { return lists_.rect(0); }
    // As many of the tasks' rows as fit above the button.
    CellGrid task_rows(int tasks) const;
    Rect end_button() const;
    Rect side_panel() const { return lists_.rect(1); }
    Rect tab(MonitorTab tab) const { return tabs().rect(ordinal(tab)); }
    int log_rows() const;

    Target target_at(Point point, int tasks) const;

private:
    CellGrid tabs() const;

    CellGrid cards_, graphs_, lists_;
    bool lists_visible_;
};
