#pragma once

#include <optional>

#include "lib/gfx/canvas.h"
#include "lib/ui/cell_grid.h"

enum class MonitorTab { DEVICES, KERNEL_LOG };
// What the one place of the lists shows in a window too narrow for the side panel beside the task list.
enum class MonitorPane { TASKS, SIDE_PANEL };

// Where the monitor's parts lie in a window of some size: four cards, two graphs under them and, if there is room, the
// task list beside a panel with two tabs. A window too low for the cards whole gets compact ones, with their titles
// and figures only, and one too low for graphs that show a curve leaves them out. Graphs too narrow side by side for a
// title stand one above the other where the window is tall enough. A window too low for the lists under the graphs
// keeps the task list with its End task button all the same: the graphs give way to it, then the whole cards, then in
// the smallest windows the cards as well; the side panel stands beside it only where both have their width, and
// elsewhere takes its place in turn, with only its shown tab, and a button of keys in the head or the foot.
class MonitorLayout {
public:
    static constexpr int PADDING = 16, RADIUS = 10, ROW_H = 24, LOG_LINE_H = 17, CARDS = 4;
    static constexpr std::string_view MEMORY_TITLE = "Memory in use", BUSY_TITLE = "CPU busy: time not halted";

    // What lies under the pointer.
    struct Target {
        std::optional<int> task_row;
        std::optional<MonitorTab> tab;
        bool end_button = false;

        bool operator==(const Target&) const = default;
    };

    // The lines of a card, each as wide as its text may be: it is cut with an ellipsis there.
    struct CardLines {
        Rect label;
        Rect value;
        // None in a compact card.
        std::optional<Rect> detail;
        std::optional<Rect> bar;
    };
    // A graph's title and the figure at its right, as wide as the widest figure.
    struct GraphLines {
        Rect title;
        Rect figure;
    };

    explicit MonitorLayout(Size client, MonitorPane alone = MonitorPane::TASKS, MonitorTab tab = MonitorTab::DEVICES);

    bool cards_visible() const { return cards_visible_; }
    // Empty where the cards give way.
    Rect card(int index) const { return cards_visible_ ? cards_.rect(index) : Rect(); }
    bool compact_cards() const { return compact_; }
    CardLines card_lines(int index) const;
    // The font of a card's figure: the large one where it fits.
    FontId value_font(int index, std::string_view value) const;

    bool graphs_visible() const { return graphs_visible_; }
    Rect memory_graph() const { return graphs_.rect(0); }
    Rect busy_graph() const { return graphs_.rect(1); }
    static GraphLines graph_lines(Rect graph);

    bool lists_visible() const { return lists_visible_; }
    bool side_panel_beside() const { return lists_visible_ && lists_.columns == 2; }
    bool task_list_visible() const { return lists_visible_ && (side_panel_beside() || alone_ == MonitorPane::TASKS); }
    // Empty where the side panel takes its place.
    Rect task_panel() const { return task_list_visible() ? lists_.rect(0) : Rect(); }
    // A task list too low for its title and a row or two more keeps only the names of its columns over its rows.
    bool compact_tasks() const;
    int task_head_h() const;
    // As many of the tasks' rows as fit above the button.
    CellGrid task_rows(int tasks) const;
    Rect end_button() const;
    bool side_panel_visible() const {
        return lists_visible_ && (side_panel_beside() || alone_ == MonitorPane::SIDE_PANEL);
    }
    // Empty where the task list stands alone.
    Rect side_panel() const;
    // Empty for the tab that a side panel alone leaves out: the one that is not shown.
    Rect tab(MonitorTab tab) const;
    // Where the lists share one place: the button of keys, at the foot of the task list or the head of the side panel.
    std::optional<Rect> keys_place() const;
    int log_rows() const;

    Target target_at(Point point, int tasks) const;

private:
    CellGrid tabs() const;
    int task_foot_h() const;
    // Where the window is too low for the lists under the graphs: the task list, and the side panel where there is
    // the width, in the room under the cards, the compact cards or none.
    void place_lists_alone(Size client, int card_columns);

    MonitorPane alone_;
    MonitorTab tab_;
    CellGrid cards_, graphs_, lists_;
    bool compact_;
    bool cards_visible_ = true;
    bool graphs_visible_;
    bool lists_visible_;
};
