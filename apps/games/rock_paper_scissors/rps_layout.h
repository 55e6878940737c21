#pragma once

#include "apps/games/rock_paper_scissors/rps_rules.h"
#include "lib/ui/cell_grid.h"

// Where the bands of the window lie, from the top down. The controls are numbered: the moves, then New Match.
struct RpsLayout {
    enum class Form { TINY, COMPACT, NORMAL };

    static constexpr int FOCUS_NEW = Rps::MOVE_COUNT, FOCUS_COUNT = FOCUS_NEW + 1;
    // Above the history's first line and below its last.
    static constexpr int HISTORY_PAD = 4;

    explicit RpsLayout(Size client);

    std::optional<int> control_at(Point point) const;
    int history_visible_lines() const { return history.inset(HISTORY_PAD).height() / history_line_h; }
    int max_history_scroll(int entries) const { return std::max(entries - history_visible_lines(), 0); }

    Form form;
    Rect header;
    CellGrid moves;
    Rect reveal;
    Rect history;
    int history_line_h;
    Rect new_button;
    // Shown in the normal form only.
    Rect hint;
};
