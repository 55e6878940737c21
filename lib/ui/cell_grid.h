#pragma once

#include <optional>

#include "lib/gfx/geometry.h"

// Equal cells in rows and columns, numbered row by row: a board, a row of buttons, a list of cards. The same value
// serves for drawing and for hit testing.
struct CellGrid {
    Point origin;
    Size cell;
    int gap = 0;
    int columns = 1;
    int rows = 1;

    constexpr int count() const { return columns * rows; }
    constexpr Size size() const { return {columns * (cell.width + gap) - gap, rows * (cell.height + gap) - gap}; }
    constexpr Rect bounds() const { return Rect::at(origin, size()); }

    constexpr Rect rect(int column, int row) const {
        return Rect::at(origin.moved(column * (cell.width + gap), row * (cell.height + gap)), cell);
    }
    constexpr Rect rect(int index) const { return rect(index % columns, index / columns); }

    // None outside the grid and in its gaps.
    constexpr std::optional<int> index_at(Point point) const {
        if (!bounds().contains(point))
            return std::nullopt;
        const int column = (point.x - origin.x) / (cell.width + gap), row = (point.y - origin.y) / (cell.height + gap);
        return rect(column, row).contains(point) ? std::optional(row * columns + column) : std::nullopt;
    }

    // The cell that a step from another leads to, stopping at the edges.
    constexpr int stepped(int index, Point step) const {
        return std::clamp(index / columns + step.y, 0, rows - 1) * columns +
               std::clamp(index % columns + step.x, 0, columns - 1);
    }

    constexpr CellGrid moved_to(Point place) const { return {place, cell, gap, columns, rows}; }
    constexpr CellGrid centered_in(Rect area) const { return moved_to(area.centered(size()).origin()); }
    // Centred across the area, at its top.
    constexpr CellGrid centered_across(Rect area) const { return centered_in(area.with_height(size().height)); }
};
