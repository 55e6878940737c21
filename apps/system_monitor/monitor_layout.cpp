#include "apps/system_monitor/monitor_layout.h"

namespace {

constexpr int MARGIN = 16, GAP = 12;
constexpr int CARDS = 4, CARD_H = 84, ONE_CARD_ROW_W = 640;
constexpr int GRAPH_H = 150, MIN_GRAPH_H = 96;
// The graphs shrink to leave the lists the first height. Below the second, the lists give way.
constexpr int MIN_LIST_H = 160, MIN_VISIBLE_LIST_H = 120;
constexpr int TASK_HEAD_H = 60, TASK_FOOT_H = 48;
constexpr Size END_BUTTON{96, 32}, TAB{104, 26};

CellGrid columns_across(Rect area, int columns, int height, int rows = 1) {
    return {area.origin(), {floor_div(area.width() + GAP, columns) - GAP, height}, GAP, columns, rows};
}

Rect below(Rect area, const CellGrid& grid) {
    return area.inset(0, grid.size().height + GAP, 0, 0);
}

} // namespace

MonitorLayout::MonitorLayout(Size client) {
    Rect room = Rect::of(client).inset(MARGIN);
    const int card_columns = client.width >= ONE_CARD_ROW_W ? CARDS : CARDS / 2;
    cards_ = columns_across(room, card_columns, CARD_H, CARDS / card_columns);

    room = below(room, cards_);
    lists_visible_ = room.height() >= MIN_GRAPH_H + GAP + MIN_VISIBLE_LIST_H;
    const int beside_lists = std::clamp(room.height() - GAP - MIN_LIST_H, MIN_GRAPH_H, GRAPH_H);
    graphs_ = columns_across(room, 2, lists_visible_ ? beside_lists : room.height());

    room = below(room, graphs_);
    lists_ = columns_across(room, 2, room.height());
}

CellGrid MonitorLayout::task_rows(int tasks) const {
    const Rect area = task_panel().inset(0, TASK_HEAD_H, 0, TASK_FOOT_H);
    return {.origin = area.origin(), .cell = {area.width(), ROW_H}, .rows = std::min(tasks, area.height() / ROW_H)};
}

Rect MonitorLayout::end_button() const {
    return task_panel().inset(PADDING, GAP).right_strip(END_BUTTON.width).bottom_strip(END_BUTTON.height);
}

CellGrid MonitorLayout::tabs() const {
    return {.origin = side_panel().origin().moved(10, 8), .cell = TAB, .gap = 4, .columns = 2};
}

int MonitorLayout::log_rows() const {
    return std::max((side_panel().height() - 52) / LOG_LINE_H, 1);
}

MonitorLayout::Target MonitorLayout::target_at(Point point, int tasks) const {
    if (!lists_visible_)
        return {};
    if (const auto index = tabs().index_at(point))
        return {.tab = static_cast<MonitorTab>(*index)};
    return {.task_row = task_rows(tasks).index_at(point), .end_button = end_button().contains(point)};
}
