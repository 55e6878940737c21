#pragma once

#include <optional>

#include "apps/games/theseus/theseus_maze.h"
#include "lib/gfx/geometry.h"

// The maze window's buttons, row by row: edit modes, options, actions.
enum class TheseusButton { WALL, START, GOAL, RANDOMIZE, LAYOUT, DIFFICULTY, BEHAVIOR, STEP, RUN, TRACE, RESET, ABOUT };

// What lies under the pointer.
struct TheseusHover {
    std::optional<TheseusButton> button;
    std::optional<TheseusCell> cell;
    std::optional<TheseusWall> wall;

    bool operator==(const TheseusHover&) const = default;
};

// Where the parts of the maze window lie, for one client size.
class TheseusLayout {
public:
    explicit TheseusLayout(Size client);

    bool compact() const { return client_.width < 340 || client_.height < 330; }
    // The client area without the margins at its sides.
    Rect column() const { return Rect::of(client_).inset(metrics_.margin, 0); }

    Rect button_rect(TheseusButton button) const;
    std::optional<TheseusButton> button_at(Point point) const;

    Rect board() const { return board_; }
    int wall_thickness() const { return std::clamp(board_.width() / 110, 2, 4); }
    int cell_size() const { return cell_size_; }
    Rect cell_rect(TheseusCell cell) const;
    // A bar along a grid line. It overhangs both ends, so that bars meet in square corners.
    Rect wall_rect(TheseusWall wall, int thickness) const;

    std::optional<TheseusCell> cell_at(Point point) const;
    // The nearest inner wall line within reach, as the east or south side of a cell.
    std::optional<TheseusWall> wall_at(Point point) const;

private:
    struct Band {
        int top, height;

        int bottom() const { return top + height; }
    };

    struct Metrics {
        int margin, gap, board_gap;
        Band modes, options, actions, about;
        int about_w;
    };

    Metrics choose_metrics() const;
    Rect row_button(Band band, int index, int count, int max_width) const;
    Point crossing(int row, int col) const { return grid_origin_.moved(col * cell_size_, row * cell_size_); }

    Size client_;
    Metrics metrics_;
    Rect board_;
    int cell_size_;
    Point grid_origin_;
};
