/*
 * Keeps a copy of the scheduler's tasks as rows, each with its share of the time since the sample
 * before. The selection is held as a pid, so it survives the replacing of the rows, which pointers
 * from selected() do not. New rows are built beside the old ones, because find() still looks up
 * the old.
 */
#include "apps/system_monitor/task_table.h"

#include <algorithm>
#include <utility>

#include "lib/base/numbers.h"
#include "lib/platform/port.h"

namespace {

TaskTable::Row row_of(const Task& task) {
    return {task.pid(), task.name(), task.is_system(), task.runs(), task.busy_ticks()};
}

} // namespace

const TaskTable::Row* TaskTable::selected() const {
    return selected_ ? find(*selected_) : nullptr;
}

void TaskTable::sample(const Scheduler& scheduler) {
    // At least one tick is counted, so that two samples within the same tick do not divide by
    // zero.
    const Ticks now = Port::ticks(), elapsed = std::max<Ticks>(now - std::exchange(sampled_at_, now), 1);
    std::vector<Row> rows;
    for (const auto& task : scheduler.tasks()) {
        Row& row = rows.emplace_back(row_of(*task));
        // Going from 140 to 170 busy ticks within 120 ticks gives 30 * 100 / 120 = 25 percent. A
        // task not in the last sample has nothing to compare with and keeps the row's initial
        // share.
        if (const Row* before = find(row.pid))
            row.share = std::min(saturate<int>((row.busy_ticks - before->busy_ticks) * 100 / elapsed), 100);
    }
    rows_ = std::move(rows);
}

void TaskTable::select(std::optional<int> row) {
    selected_ = row ? std::optional(rows_.at(*row).pid) : std::nullopt;
}

void TaskTable::move_selection(int steps) {
    if (rows_.empty())
        return;
    // With nothing selected, or a selected task that is gone, either direction selects the first
    // row.
    select(selected() ? std::clamp(static_cast<int>(selected() - rows_.data()) + steps, 0, count_of(rows_) - 1) : 0);
}

std::optional<std::string> TaskTable::end_selected(Scheduler& scheduler) {
    if (!can_end_selected())
        return std::nullopt;
    // Copied, as the row it comes from is replaced below.
    const std::string name = selected()->name;
    scheduler.kill(*std::exchange(selected_, std::nullopt));

    // The list is brought up to date at once, but the shares wait for their next sample.
    std::vector<Row> rows;
    for (const auto& task : scheduler.tasks()) {
        const Row* known = find(task->pid());
        rows.push_back(known ? *known : row_of(*task));
    }
    rows_ = std::move(rows);
    return name;
}

// The binary search needs the rows in ascending order of pid; they are taken in the scheduler's
// order and not sorted here.
const TaskTable::Row* TaskTable::find(Pid pid) const {
    const auto found = std::ranges::lower_bound(rows_, pid, {}, &Row::pid);
    return found != rows_.end() && found->pid == pid ? &*found : nullptr;
}
