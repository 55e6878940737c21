#include "apps/system_monitor/monitor_layout.h"

#include "lib/desktop/keys_button.h"
#include "lib/desktop/window.h"

namespace {

constexpr int MARGIN = 16, GAP = 12;
constexpr int CARDS = MonitorLayout::CARDS, CARD_H = 84, ONE_CARD_ROW_W = 640;
constexpr int GRAPH_H = 150, MIN_GRAPH_H = 96;
// The graphs shrink to leave the lists the first height. Below the second, the lists give way.
constexpr int MIN_LIST_H = 160, MIN_VISIBLE_LIST_H = 120;
// Nor are they shown narrower than the side panel's two tabs, or the task list's columns, need.
constexpr int MIN_LIST_W = 232;
constexpr int TASK_HEAD_H = 60, TASK_FOOT_H = 48, ROW_H = MonitorLayout::ROW_H;
// A compact task list: the names of its columns, a row, and the button with a small gap around it.
constexpr int COMPACT_TASK_HEAD_H = 30, COMPACT_END_BUTTON_H = 28, COMPACT_FOOT_GAP = 6;
constexpr int LEAST_ONE_ROW_CARD_W = 120;
constexpr int LEAST_TASKS_H = COMPACT_TASK_HEAD_H + ROW_H + COMPACT_END_BUTTON_H + 2 * COMPACT_FOOT_GAP;
// A compact card, in a window too low for two rows of whole ones, and the margins and gaps around it.
constexpr int COMPACT_CARD_H = 44, COMPACT_MARGIN = 8;
// A card's lines: their tops, and how far its texts stay inside its right edge.
constexpr int LABEL_TOP = 10, VALUE_TOP = 26, DETAIL_TOP = 54, COMPACT_LABEL_TOP = 6, COMPACT_VALUE_TOP = 21;
constexpr int TEXT_END = 8, BAR_H = 4, BAR_DROP = 10;
// A graph shows its curve from this height, and its title and figure from their top.
constexpr int MIN_SHOWN_GRAPH_H = 72, GRAPH_TITLE_TOP = 12;
constexpr Size END_BUTTON{96, 32}, TAB{104, 26};

CellGrid columns_across(Rect area, int columns, int height, int rows = 1, int gap = GAP) {
    return {area.origin(), {floor_div(area.width() + gap, columns) - gap, height}, gap, columns, rows};
}

Rect below(Rect area, const CellGrid& grid) {
    return area.inset(0, grid.size().height + GAP, 0, 0);
}

} // namespace

MonitorLayout::MonitorLayout(Size client, MonitorPane alone, MonitorTab tab) : alone_(alone), tab_(tab) {
    Rect room = Rect::of(client).inset(MARGIN);
    const int card_columns = client.width >= ONE_CARD_ROW_W ? CARDS : CARDS / 2, card_rows = CARDS / card_columns;
    cards_ = columns_across(room, card_columns, CARD_H, card_rows);
    compact_ = cards_.bounds().bottom() > room.bottom();
    if (compact_) {
        room = Rect::of(client).inset(COMPACT_MARGIN);
        cards_ = columns_across(room, card_columns, COMPACT_CARD_H, card_rows, COMPACT_MARGIN);
    }

    room = below(room, cards_);
    lists_visible_ =
        room.height() >= MIN_GRAPH_H + GAP + MIN_VISIBLE_LIST_H && columns_across(room, 2, 0).cell.width >= MIN_LIST_W;
    const int beside_lists = std::clamp(room.height() - GAP - MIN_LIST_H, MIN_GRAPH_H, GRAPH_H);
    graphs_ = columns_across(room, 2, lists_visible_ ? beside_lists : room.height());
    if (!lists_visible_ && graph_lines(graphs_.rect(0)).title.width() < Canvas::text_w(MEMORY_TITLE, Gfx::BOLD)) {
        const CellGrid stacked = columns_across(room, 1, floor_div(room.height() - GAP, 2), 2);
        if (stacked.cell.height >= MIN_SHOWN_GRAPH_H)
            graphs_ = stacked;
    }
    graphs_visible_ = graphs_.cell.height >= MIN_SHOWN_GRAPH_H;

    room = below(room, graphs_);
    lists_ = columns_across(room, 2, room.height());
    if (!lists_visible_)
        place_lists_alone(client, card_columns);
}

// The lists' panels end above the grip in the window's corner, which would cover their frames.
void MonitorLayout::place_lists_alone(Size client, int card_columns) {
    const int above_grip = client.height - Window::grip_mark_in(client).top();
    const Rect room =
        Rect::of(client).inset(COMPACT_MARGIN, COMPACT_MARGIN, COMPACT_MARGIN, std::max(COMPACT_MARGIN, above_grip));
    const auto compact = [&](Rect area, int columns) {
        return columns_across(area, columns, COMPACT_CARD_H, CARDS / columns, COMPACT_MARGIN);
    };
    const Rect left = room.with_width(floor_div(room.width() - GAP, 2)), right = room.right_strip(left.width());
    struct Choice {
        CellGrid cards;
        Rect lists;
        bool fits;
    };
    // The whole cards, the compact ones, the compact ones in one row where they are wide enough, the compact ones
    // beside the task list in a wide low window, and none.
    const CellGrid one_row = compact(room, CARDS), left_of_list = compact(left, CARDS / 2);
    const Choice choices[] = {
        {cards_, below(Rect::of(client).inset(compact_ ? COMPACT_MARGIN : MARGIN), cards_), true},
        {compact(room, card_columns), below(room, compact(room, card_columns)), true},
        {one_row, below(room, one_row), one_row.cell.width >= LEAST_ONE_ROW_CARD_W},
        {left_of_list, right, right.width() >= MIN_LIST_W && left_of_list.bounds().bottom() <= room.bottom()},
    };
    Rect lists = room;
    cards_visible_ = false;
    for (const Choice& choice : choices)
        if (choice.fits && choice.lists.height() >= LEAST_TASKS_H) {
            compact_ |= choice.cards.cell.height == COMPACT_CARD_H;
            cards_ = choice.cards;
            cards_visible_ = true;
            lists = choice.lists;
            break;
        }
    if (lists.height() < LEAST_TASKS_H)
        return;
    lists_visible_ = true;
    // A tall room keeps the graphs over the list, one above the other where they are too narrow for their titles.
    const bool stacked =
        graph_lines(columns_across(lists, 2, 0).rect(0)).title.width() < Canvas::text_w(MEMORY_TITLE, Gfx::BOLD);
    const int graph_rows = stacked ? 2 : 1, graphs_h = lists.height() - GAP - MIN_LIST_H;
    const int graph_h = std::min(floor_div(graphs_h - (graph_rows - 1) * GAP, graph_rows), GRAPH_H);
    graphs_visible_ = graph_h >= MIN_SHOWN_GRAPH_H;
    if (graphs_visible_) {
        graphs_ = columns_across(lists, 3 - graph_rows, graph_h, graph_rows);
        lists = below(lists, graphs_);
    } else {
        graphs_ = {};
    }
    const bool beside = columns_across(lists, 2, 0).cell.width >= MIN_LIST_W;
    lists_ = columns_across(lists, beside ? 2 : 1, lists.height());
}

MonitorLayout::CardLines MonitorLayout::card_lines(int index) const {
    const Rect card = this->card(index), room = card.inset(PADDING, 0, TEXT_END, 0);
    const auto line = [&](int top, FontId font) { return room.inset(0, top, 0, 0).with_height(Canvas::font_h(font)); };
    if (compact_)
        return {line(COMPACT_LABEL_TOP, Gfx::SMALL), line(COMPACT_VALUE_TOP, Gfx::BOLD)};
    return {line(LABEL_TOP, Gfx::SMALL), line(VALUE_TOP, Gfx::TITLE), line(DETAIL_TOP, Gfx::SMALL),
            card.inset(PADDING, 0).inset(0, CARD_H - BAR_DROP, 0, 0).with_height(BAR_H)};
}

FontId MonitorLayout::value_font(int index, std::string_view value) const {
    return !compact_ && Canvas::text_w(value, Gfx::TITLE) <= card_lines(index).value.width() ? Gfx::TITLE : Gfx::BOLD;
}

MonitorLayout::GraphLines MonitorLayout::graph_lines(Rect graph) {
    const int figure_w = Canvas::text_w("100%", Gfx::BOLD), height = Canvas::font_h(Gfx::BOLD);
    const Rect line = graph.inset(PADDING, GRAPH_TITLE_TOP, PADDING, 0).with_height(height);
    return {line.inset(0, 0, figure_w + PADDING - TEXT_END, 0), line.right_strip(figure_w)};
}

bool MonitorLayout::compact_tasks() const {
    return task_panel().height() < TASK_HEAD_H + TASK_FOOT_H + 2 * ROW_H;
}

int MonitorLayout::task_head_h() const {
    return compact_tasks() ? COMPACT_TASK_HEAD_H : TASK_HEAD_H;
}

int MonitorLayout::task_foot_h() const {
    return compact_tasks() ? COMPACT_END_BUTTON_H + 2 * COMPACT_FOOT_GAP : TASK_FOOT_H;
}

CellGrid MonitorLayout::task_rows(int tasks) const {
    const Rect area = task_panel().inset(0, task_head_h(), 0, task_foot_h());
    return {.origin = area.origin(), .cell = {area.width(), ROW_H}, .rows = std::min(tasks, area.height() / ROW_H)};
}

Rect MonitorLayout::end_button() const {
    if (compact_tasks())
        return task_panel()
            .inset(PADDING, COMPACT_FOOT_GAP)
            .right_strip(END_BUTTON.width)
            .bottom_strip(COMPACT_END_BUTTON_H);
    return task_panel().inset(PADDING, GAP).right_strip(END_BUTTON.width).bottom_strip(END_BUTTON.height);
}

CellGrid MonitorLayout::tabs() const {
    return {.origin = side_panel().origin().moved(10, 8), .cell = TAB, .gap = 4, .columns = 2};
}

Rect MonitorLayout::side_panel() const {
    if (!side_panel_visible())
        return {};
    return side_panel_beside() ? lists_.rect(1) : lists_.rect(0);
}

Rect MonitorLayout::tab(MonitorTab tab) const {
    if (!side_panel_visible())
        return {};
    if (side_panel_beside())
        return tabs().rect(ordinal(tab));
    return tab == tab_ ? tabs().rect(0) : Rect();
}

std::optional<Rect> MonitorLayout::keys_place() const {
    if (!lists_visible_ || side_panel_beside())
        return std::nullopt;
    if (alone_ == MonitorPane::SIDE_PANEL)
        return tabs()
            .rect(0)
            .moved_to({side_panel().right() - 10 - KeysButton::width(), tabs().origin.y})
            .with_width(KeysButton::width());
    const Rect button = end_button();
    return Rect::at(task_panel().left() + PADDING, button.top(), KeysButton::width(), button.height());
}

int MonitorLayout::log_rows() const {
    return std::max((side_panel().height() - 52) / LOG_LINE_H, 1);
}

MonitorLayout::Target MonitorLayout::target_at(Point point, int tasks) const {
    if (!lists_visible_)
        return {};
    for (const MonitorTab shown : {MonitorTab::DEVICES, MonitorTab::KERNEL_LOG})
        if (tab(shown).contains(point))
            return {.tab = shown};
    if (!task_list_visible())
        return {};
    return {.task_row = task_rows(tasks).index_at(point), .end_button = end_button().contains(point)};
}
