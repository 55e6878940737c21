#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "lib/gfx/geometry.h"

// Everything from CRUMB on is an item that lies on the floor.
enum class SkerritCell : uint8_t { WALL, EMPTY, CRUMB, CHEESE, SHIELD, SPEED, BOOTS };

// A direction is one step across or down.
namespace SkerritDir {

constexpr Point NONE{}, UP{0, -1}, DOWN{0, 1}, LEFT{-1, 0}, RIGHT{1, 0};

constexpr Point turned_left(Point dir) {
    return {dir.y, -dir.x};
}

} // namespace SkerritDir

// The maze and the items in it. Its positions are numbered row by row.
class SkerritBoard {
public:
    static constexpr int ROWS = 15, COLS = 19, CELLS = ROWS * COLS;

    static constexpr int pos(int row, int col) { return row * COLS + col; }
    static constexpr Point place_of(int pos) { return {pos % COLS, pos / COLS}; }

    // None off the grid, and none from a position off it, which place_of() would fold back onto the grid.
    static constexpr std::optional<int> pos_in_dir(int from, Point dir) {
        if (from < 0 || from >= CELLS)
            return std::nullopt;
        const Point place = place_of(from) + dir;
        return Rect::of({COLS, ROWS}).contains(place) ? std::optional(pos(place.y, place.x)) : std::nullopt;
    }

    static int manhattan(int from, int to) {
        const Point way = place_of(to) - place_of(from);
        return std::abs(way.x) + std::abs(way.y);
    }

    SkerritCell cell(int pos) const { return cells_[pos]; }
    void set_cell(int pos, SkerritCell cell) { cells_[pos] = cell; }
    bool has_item(int pos) const { return cell(pos) >= SkerritCell::CRUMB; }
    int count(SkerritCell kind) const { return static_cast<int>(std::ranges::count(cells_, kind)); }

    // Where a step or a leap ends; none in a wall or off the grid.
    std::optional<int> walkable_from(int from, Point way) const {
        const std::optional<int> to = pos_in_dir(from, way);
        return to && cell(*to) != SkerritCell::WALL ? to : std::nullopt;
    }

private:
    std::array<SkerritCell, CELLS> cells_{};
};
