#pragma once

#include <cstdint>
#include <string_view>

#include "apps/games/theseus/theseus_cell.h"

// One side of a cell, where a wall may stand.
struct TheseusWall {
    TheseusCell cell;
    TheseusRules::Direction side = TheseusRules::Direction::EAST;

    bool operator==(const TheseusWall&) const = default;
    bool is_horizontal() const { return row_delta(side) != 0; }
    // The crossing of grid lines at which it begins: its left or upper end.
    int row() const { return cell.row() + (side == TheseusRules::Direction::SOUTH); }
    int col() const { return cell.col() + (side == TheseusRules::Direction::EAST); }
};

// What is wrong with the text of a maze, and where. Line numbers leave blank lines out.
struct TheseusMazeParseError : Error {
    enum class Kind { WRONG_LINE_COUNT, BAD_HORIZONTAL_SEGMENT, BAD_VERTICAL_SEGMENT };

    explicit TheseusMazeParseError(int found);
    TheseusMazeParseError(Kind kind, int line, int cell);

    Kind kind;
    std::optional<int> line, cell, found;
};

// The walls of a maze, one bit each. The border is always walled, so every open side leads to another cell.
class TheseusMaze {
public:
    // Horizontal walls are 6 lines of 5 bits, vertical ones 5 rows of 6.
    static constexpr uint32_t H_MASK = 0x3FFFFFFF, V_MASK = 0x3FFFFFFF;
    static constexpr uint32_t BOUNDARY_H = 0x3E00001F, BOUNDARY_V = 0x21861861;

    TheseusMaze() = default;
    TheseusMaze(uint32_t horizontal, uint32_t vertical)
        : horizontal_((horizontal & H_MASK) | BOUNDARY_H), vertical_((vertical & V_MASK) | BOUNDARY_V) {}

    // Reads eleven lines drawn with "+", "--" and "|". Only the places of inner walls are looked at.
    static TheseusMaze from_ascii(std::string_view text);

    bool operator==(const TheseusMaze&) const = default;

    uint32_t horizontal_mask() const { return horizontal_; }
    uint32_t vertical_mask() const { return vertical_; }

    bool has_wall(TheseusWall wall) const;
    // These two leave the border alone.
    void set_wall(TheseusWall wall, bool present);
    void toggle_wall(TheseusWall wall) { set_wall(wall, !has_wall(wall)); }

private:
    uint32_t horizontal_ = BOUNDARY_H;
    uint32_t vertical_ = BOUNDARY_V;
};
