/*
 * Keeps a maze's walls as bits in two masks and reads mazes from drawn text. Each wall has one
 * bit, shared by the cells on both sides of it, so a change made from either cell shows in the
 * other. from_ascii() cleans up the lines, then checks and copies the inner walls one at a time,
 * and throws on the first bad segment.
 */
#include "apps/games/theseus/theseus_maze.h"

#include <algorithm>
#include <vector>

#include "lib/base/text.h"
#include "lib/base/utf8.h"

using namespace TheseusRules;

namespace {

using Kind = TheseusMazeParseError::Kind;

constexpr int ASCII_LINES = 2 * GRID + 1, ASCII_CELL_W = 3;

uint32_t bit_of(TheseusWall wall) {
    // The south side of cell (1, 2) and the north side of cell (2, 2) both begin at crossing (2,
    // 2), so both give bit 2 * 5 + 2 = 12.
    return 1u << (wall.row() * (wall.is_horizontal() ? GRID : GRID + 1) + wall.col());
}

std::vector<std::string> ascii_lines(std::string_view text) {
    std::vector<std::string> lines = Text::split(text, "\n");
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(" \r") + 1);
    std::erase(lines, "");
    if (count_of(lines) != ASCII_LINES)
        throw TheseusMazeParseError(std::min(count_of(lines), ASCII_LINES + 1));
    return lines;
}

// Whether the text draws the wall on a cell's north or west side. A short line reads as if padded with spaces.
bool draws_wall(const std::vector<std::string>& lines, TheseusWall wall) {
    const bool horizontal = wall.is_horizontal();
    const int line = 2 * wall.row() + (horizontal ? 0 : 1);
    const int position = ASCII_CELL_W * wall.col() + (horizontal ? 1 : 0);
    const std::string_view mark = horizontal ? "--" : "|";

    const std::string_view drawn = Utf8::slice(lines[line], position, count_of(mark));
    // Spaces or nothing mean an open side; a partial mark such as a single dash is an error.
    if (drawn != mark && drawn.find_first_not_of(' ') != std::string_view::npos)
        throw TheseusMazeParseError(horizontal ? Kind::BAD_HORIZONTAL_SEGMENT : Kind::BAD_VERTICAL_SEGMENT, line,
                                    wall.col());
    return drawn == mark;
}

} // namespace

TheseusMazeParseError::TheseusMazeParseError(int found)
    : Error("TheseusMazeParseError", fmt::format("expected {} lines, found {}", ASCII_LINES, found)),
      kind(Kind::WRONG_LINE_COUNT),
      found(found) {}

TheseusMazeParseError::TheseusMazeParseError(Kind kind, int line, int cell)
    : Error("TheseusMazeParseError",
            fmt::format("bad {} segment at line {}, cell {}",
                        kind == Kind::BAD_HORIZONTAL_SEGMENT ? "horizontal" : "vertical", line, cell)),
      kind(kind),
      line(line),
      cell(cell) {}

TheseusMaze TheseusMaze::from_ascii(std::string_view text) {
    const std::vector<std::string> lines = ascii_lines(text);
    TheseusMaze maze;
    // Every inner wall is the north or west side of exactly one cell, so these two sides cover
    // each wall once.
    for (const Direction side : {Direction::NORTH, Direction::WEST}) {
        for (const TheseusCell cell : CELLS) {
            if (cell.neighbor(side))
                maze.set_wall({cell, side}, draws_wall(lines, {cell, side}));
        }
    }
    return maze;
}

bool TheseusMaze::has_wall(TheseusWall wall) const {
    return (wall.is_horizontal() ? horizontal_ : vertical_) & bit_of(wall);
}

void TheseusMaze::set_wall(TheseusWall wall, bool present) {
    // A side without a neighbor is on the border, whose bits must stay set.
    if (!wall.cell.neighbor(wall.side))
        return;
    uint32_t& mask = wall.is_horizontal() ? horizontal_ : vertical_;
    mask = present ? mask | bit_of(wall) : mask & ~bit_of(wall);
}
