/*
 * Computes where the buttons, board, cells and walls lie for one client size, and turns a point
 * back into the button, cell or wall under it. The constructor settles the metrics, then the
 * board, then the cell size and grid origin, and the other methods only read them. Lookups by
 * point use the same rectangles and origin that give the positions, so both directions agree. A
 * resized window needs a new layout.
 */
#include "apps/games/theseus/theseus_layout.h"

#include "lib/desktop/window.h"

using namespace TheseusRules;

namespace {

constexpr int MIN_BUTTON_W = 20, MAX_MODE_BUTTON_W = 110, MAX_ACTION_BUTTON_W = 100;
constexpr int MIN_BOARD_SIDE = 25, MIN_CELL_SIZE = 4;

// One of the GRID - 1 inner lines, counted from 1, and how far from it a coordinate is.
struct NearLine {
    int line, distance;
};

// Of two lines that are equally near, the first.
NearLine nearest_inner_line(int offset, int cell_size) {
    const int line = std::clamp((offset + (cell_size - 1) / 2) / cell_size, 1, GRID - 1);
    return {line, std::abs(offset - line * cell_size)};
}

} // namespace

// choose_metrics() reads client_, so client_ must stay declared before metrics_.
TheseusLayout::TheseusLayout(Size client) : client_(client), metrics_(choose_metrics()) {
    const int top = metrics_.options.bottom() + metrics_.board_gap;
    const int room = metrics_.actions.top - metrics_.board_gap - top;
    const int side = std::max(std::min(column().width(), room), MIN_BOARD_SIDE);
    // When the room is smaller than the side, the area grows downwards to hold the board, which
    // may then run into the actions row.
    board_ = Rect::at(0, top, client.width, std::max(room, side)).centered({side, side});

    // wall_thickness() measures board_, so the board must be set by now. A side of 296 gives a pad
    // of 4 and cells of (296 - 8) / 5 = 57.
    const int pad = wall_thickness() + 2;
    cell_size_ = std::max((side - 2 * pad) / GRID, MIN_CELL_SIZE);
    grid_origin_ = board_.centered({GRID * cell_size_, GRID * cell_size_}).origin();
}

TheseusLayout::Metrics TheseusLayout::choose_metrics() const {
    if (compact()) {
        return {.margin = 6,
                .gap = 4,
                .board_gap = 3,
                .modes{20, 18},
                .options{40, 16},
                .actions{client_.height - 24, 20},
                .about{2, 18},
                .about_w = 42};
    }
    return {.margin = 16,
            .gap = 8,
            .board_gap = 8,
            .modes{54, 26},
            .options{86, 26},
            .actions{client_.height - 76, 32},
            .about{10, 22},
            .about_w = 54};
}

// A row centred in the window, or where its last button would lie under the grip in the corner, in the room left of
// the grip.
Rect TheseusLayout::row_button(Band band, int index, int count, int max_width) const {
    const int gaps = (count - 1) * metrics_.gap;
    const auto button = [&](int left_edge, int right_edge, int at) {
        const int room = std::min(right_edge, column().right()) - std::max(left_edge, column().left());
        // In a window 400 wide, three mode buttons could have (368 - 16) / 3 = 117 each and are
        // capped at 110, so the row starts at (400 - 330 - 16) / 2 = 27.
        const int width = std::max(std::min((room - gaps) / count, max_width), MIN_BUTTON_W);
        const int left = left_edge + floor_div(right_edge - left_edge - count * width - gaps, 2);
        return Rect::at(left + at * (width + metrics_.gap), band.top, width, band.height);
    };
    const Rect grip = Window::grip_mark_in(client_);
    // The last button is tested whichever index is asked for, so that a row shifts as a whole.
    if (!button(0, client_.width, count - 1).intersects(grip))
        return button(0, client_.width, index);
    return button(column().left(), grip.left(), index);
}

Rect TheseusLayout::button_rect(TheseusButton button) const {
    using enum TheseusButton;
    const auto in_row = [&](Band band, TheseusButton first, TheseusButton last, int max_width) {
        return row_button(band, ordinal(button) - ordinal(first), ordinal(last) - ordinal(first) + 1, max_width);
    };
    // These comparisons rely on the enum listing the buttons row by row.
    if (button <= GOAL)
        return in_row(metrics_.modes, WALL, GOAL, MAX_MODE_BUTTON_W);
    if (button <= BEHAVIOR)
        return in_row(metrics_.options, RANDOMIZE, BEHAVIOR, client_.width);
    if (button <= RESET)
        return in_row(metrics_.actions, STEP, RESET, MAX_ACTION_BUTTON_W);
    return Rect::at(column().right() - metrics_.about_w, metrics_.about.top, metrics_.about_w, metrics_.about.height);
}

std::optional<TheseusButton> TheseusLayout::button_at(Point point) const {
    // ABOUT has to stay the last enumerator for the loop to reach every button. Where two
    // rectangles overlap, the earlier button wins.
    for (int index = 0; index <= ordinal(TheseusButton::ABOUT); ++index) {
        if (const TheseusButton button{index}; button_rect(button).contains(point))
            return button;
    }
    return std::nullopt;
}

Rect TheseusLayout::cell_rect(TheseusCell cell) const {
    return Rect::at(crossing(cell.row(), cell.col()), {cell_size_, cell_size_});
}

Rect TheseusLayout::wall_rect(TheseusWall wall, int thickness) const {
    const int length = cell_size_ + thickness;
    // With cells of 57 and a thickness of 3, the bar is 60 long and begins 1 pixel before the
    // crossing.
    return Rect::at(crossing(wall.row(), wall.col()).moved(-thickness / 2, -thickness / 2),
                    wall.is_horizontal() ? Size{length, thickness} : Size{thickness, length});
}

std::optional<TheseusCell> TheseusLayout::cell_at(Point point) const {
    const Point offset = point - grid_origin_;
    // Rounding down puts a point just left of the grid in column -1, where plain division would
    // give column 0.
    return TheseusCell::at(floor_div(offset.y, cell_size_), floor_div(offset.x, cell_size_));
}

std::optional<TheseusWall> TheseusLayout::wall_at(Point point) const {
    const auto cell = cell_at(point);
    if (!cell)
        return std::nullopt;
    const NearLine vertical = nearest_inner_line(point.x - grid_origin_.x, cell_size_);
    const NearLine horizontal = nearest_inner_line(point.y - grid_origin_.y, cell_size_);
    // Cells of 57 give a reach of 16, so the middle of a cell selects no wall.
    const int reach = std::max(2 * cell_size_ / 7, 4);
    if (std::min(vertical.distance, horizontal.distance) > reach)
        return std::nullopt;
    if (vertical.distance <= horizontal.distance)
        return TheseusWall{{cell->row(), vertical.line - 1}, Direction::EAST};
    return TheseusWall{{horizontal.line - 1, cell->col()}, Direction::SOUTH};
}
