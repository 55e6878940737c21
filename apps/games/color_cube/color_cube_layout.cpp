#include "apps/games/color_cube/color_cube_layout.h"

#include "apps/games/color_cube/color_cube_controls.h"
#include "apps/games/color_cube/cube_geometry.h"
#include "lib/desktop/window.h"

using CubeGeometry::FACE_SIDE;
using CubeGeometry::N_FACES;

namespace {

constexpr int NET_COLUMNS = 4 * FACE_SIDE, NET_ROWS = 3 * FACE_SIDE;
constexpr int MIN_CELL = 2, MAX_CELL = 64;
// The top left cell of each face in the net.
constexpr Point FACE_CELLS[N_FACES] = {{3, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 3}, {9, 3}};
// The tags of U and D stand to the left of the face, those of L, R and B above it, F's diagonally above and left.
constexpr Point FACE_TAG_CELLS[N_FACES] = {{2, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 2}, {9, 2}};
// From this cell on, a tag is as high as its letter and stays inside its cell.
constexpr int MIN_CELL_FOR_TAGS = 18;

} // namespace

ColorCubeLayout::ColorCubeLayout(Size client) : client_(client), metrics_(choose_metrics()) {
    const Rect area = middle_band().inset(0, 0, sidebar_w() > 0 ? sidebar_w() + metrics_.gap : 0, 0);
    cell_ = std::clamp(std::min(area.width() / NET_COLUMNS, area.height() / NET_ROWS), MIN_CELL, MAX_CELL);
    net_origin_ = area.centered({NET_COLUMNS * cell_, NET_ROWS * cell_}).origin();
}

ColorCubeLayout::Metrics ColorCubeLayout::choose_metrics() const {
    // The small font's lines are 15 pixels high, and a tiny window's status and controls are no lower than that.
    constexpr Metrics TINY{3, 15, 0, 15, 15, 1, 1, 0, 0};
    constexpr Metrics COMPACT{8, 22, 18, 22, 20, 4, 3, 8, 2};
    constexpr Metrics FULL{16, 52, 28, 30, 28, 8, 6, 16, 4};
    if (client_.width < 260 || client_.height < 200)
        return TINY;
    return compact() ? COMPACT : FULL;
}

int ColorCubeLayout::sidebar_w() const {
    if (client_.width < 540 || client_.height < 360)
        return 0;
    return client_.width >= 700 ? 210 : 180;
}

Rect ColorCubeLayout::header() const {
    return content().top_strip(metrics_.header_h);
}

Rect ColorCubeLayout::footer() const {
    return Rect::of(client_).inset(metrics_.margin, 0).bottom_strip(metrics_.footer_h);
}

// A window without a footer has its last turn in the corner, where the grip lies: the grid ends left of the grip.
Rect ColorCubeLayout::turn_grid() const {
    const int rows_h = CubeMove::STEPS * (metrics_.turn_h + metrics_.turn_gap) - metrics_.turn_gap;
    const int height = metrics_.turn_header_h + metrics_.turn_header_gap + rows_h;
    const Rect grid = content().bottom_strip(height).moved(0, -metrics_.footer_h);
    if (const Rect grip = Window::grip_mark_in(client_); grid.intersects(grip))
        return Rect::between(grid.left(), grid.top(), grip.left(), grid.bottom());
    return grid;
}

Rect ColorCubeLayout::turn_column(int face) const {
    const Rect grid = turn_grid();
    const int width = (grid.width() - (N_FACES - 1) * metrics_.turn_gap) / N_FACES;
    return grid.left_strip(width).moved(face * (width + metrics_.turn_gap), 0);
}

Rect ColorCubeLayout::action_row() const {
    return turn_grid().top_strip(metrics_.action_h).moved(0, -metrics_.gap - metrics_.action_h);
}

// What the header and the controls leave for the net and the sidebar.
Rect ColorCubeLayout::middle_band() const {
    const int top = header().bottom() + metrics_.gap;
    return Rect::at(metrics_.margin, top, content().width(),
                    std::max(action_row().top() - metrics_.gap - top, NET_ROWS));
}

Rect ColorCubeLayout::sidebar() const {
    return middle_band().right_strip(sidebar_w());
}

Rect ColorCubeLayout::cell_rect(Point cell) const {
    return Rect::at(net_origin_.moved(cell.x * cell_, cell.y * cell_), {cell_, cell_});
}

std::optional<Rect> ColorCubeLayout::face_tag(int face) const {
    if (cell_ < MIN_CELL_FOR_TAGS)
        return std::nullopt;
    return cell_rect(FACE_TAG_CELLS[face]).centered({std::clamp(cell_ - 1, 10, 20), std::clamp(cell_ - 4, 8, 14)});
}

Rect ColorCubeLayout::face_rect(int face) const {
    return Rect::at(cell_rect(FACE_CELLS[face]).origin(), {FACE_SIDE * cell_, FACE_SIDE * cell_});
}

Rect ColorCubeLayout::face_strip(int face) const {
    return turn_column(face).top_strip(metrics_.turn_header_h);
}

Rect ColorCubeLayout::control_rect(int control) const {
    if (const auto move = CubeMove::from_index(control)) {
        const int below_strip = metrics_.turn_header_h + metrics_.turn_header_gap;
        const int row_offset = ordinal(move->step()) * (metrics_.turn_h + metrics_.turn_gap);
        return turn_column(move->face()).top_strip(metrics_.turn_h).moved(0, below_strip + row_offset);
    }
    const Rect row = action_row();
    const int width = (row.width() - metrics_.gap) / 2;
    return row.left_strip(width).moved((control - ColorCubeControls::SCRAMBLE_CONTROL) * (width + metrics_.gap), 0);
}

std::optional<int> ColorCubeLayout::control_at(Point point) const {
    for (int control = 0; control < ColorCubeControls::CONTROL_COUNT; ++control) {
        if (control_rect(control).contains(point))
            return control;
    }
    return std::nullopt;
}
