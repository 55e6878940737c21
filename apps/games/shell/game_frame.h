#pragma once

#include "lib/desktop/window.h"
#include "lib/ui/cell_grid.h"

// What lies under a point in a board game's window.
struct BoardHit {
    std::optional<int> square;
    std::optional<int> button;

    bool operator==(const BoardHit&) const = default;
};

// The three bands of a board game's window: a header, the room for the board, and a footer with a row of buttons.
struct GameFrame {
    Size client;
    bool compact;
    int margin;
    int header_h;
    int footer_h;

    // The client area between the side margins, from a given height down.
    constexpr Rect line_at(int y) const { return Rect::of(client).inset(margin, y, margin, 0); }
    constexpr int room() const { return client.width - 2 * margin; }
    // A line of text from a height down, as high as its font's lines.
    constexpr Rect text_line(int y, int line_h) const { return line_at(y).with_height(line_h); }
    constexpr int middle_h() const { return client.height - header_h - footer_h; }

    // The side of the largest square that leaves some height spare.
    constexpr int board_room(int spare) const { return std::min(room(), middle_h() - spare); }

    // A square in the middle of its room. It overlaps the footer rather than the header.
    constexpr Rect board(int side) const {
        return Rect::at(0, header_h, client.width, std::max(middle_h(), side)).centered({side, side});
    }

    // A board of whole squares, so many each way, within the side given.
    constexpr CellGrid squares(int count, int side) const {
        const int cell = side / count;
        return {.origin = board(count * cell).origin(), .cell = {cell, cell}, .columns = count, .rows = count};
    }

    // A centred row, `drop` below the footer's top. Its buttons share the room, up to the width given; a row that
    // would reach under the grip in the window's corner is centred in the room left of it.
    constexpr CellGrid buttons(int count, Size largest, int gap, int drop) const {
        const auto row = [&](Rect room) {
            const int width = std::max(std::min((room.width() - (count - 1) * gap) / count, largest.width), 1);
            return CellGrid{.cell = {width, largest.height}, .gap = gap, .columns = count}.centered_across(room);
        };
        const Rect line = line_at(client.height - footer_h + drop), grip = Window::grip_mark_in(client);
        const CellGrid centred = row(line);
        if (!centred.bounds().intersects(grip))
            return centred;
        return row(Rect::between(line.left(), line.top(), std::max(grip.left(), line.left()), line.bottom()));
    }
};
