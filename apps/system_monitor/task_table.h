#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/sched/scheduler.h"

// The scheduler's tasks as they were at the last sample, and the one that the user has selected. The rows are copies:
// they hold still under the pointer, and keep nothing of a task that has ended.
class TaskTable {
public:
    struct Row {
        Pid pid;
        std::string name;
        bool is_system;
        int64_t runs;
        Ticks busy_ticks;
        // Of the processor between the last two samples, in percent.
        int share = 0;
    };

    const std::vector<Row>& rows() const { return rows_; }
    // None also when the selected task has left the table.
    const Row* selected() const;
    bool can_end_selected() const { return selected() && !selected()->is_system; }

    void sample(const Scheduler& scheduler);
    void select(std::optional<int> row);
    // Stops at the ends. Without a selection, either way selects the first row.
    void move_selection(int steps);
    // Answers the name of the task, unless there is none that may be ended.
    std::optional<std::string> end_selected(Scheduler& scheduler);

private:
    const Row* find(Pid pid) const;

    std::vector<Row> rows_;
    Ticks sampled_at_ = 0;
    std::optional<Pid> selected_;
};
