/*
 * Turns rows of text into a level: from_ascii checks the shape, then hands each letter with its
 * running position to load_letter, which fills the board, the mouse's home and the list of
 * creatures. A map of the wrong shape yields no level, as each check throws.
 */
#include "apps/games/skerrit_mice/skerrit_level.h"

#include "lib/base/error.h"
#include "lib/base/utf8.h"

namespace {

constexpr int ROWS = SkerritBoard::ROWS, COLS = SkerritBoard::COLS;

// By cell kind.
constexpr std::u32string_view CELL_LETTERS = U"# .oSVJ";

// clang-format off
constexpr std::string_view DEMO_LEVEL[] = {
    "###################",
    "#M..#....o....#..C#",
    "#.##.#.#####.#.##.#",
    "#.#..#...#...#..#.#",
    "#.o..#.S.#.V.#..o.#",
    "#....#...D...#....#",
    "#.####.#####.####.#",
    "#......#Q#......H.#",
    "#.####.#####.####.#",
    "#....#...N...#....#",
    "#.o..#.#.#.#.#..o.#",
    "#.#..#...#...#..#J#",
    "#.##.#.#####.#.##.#",
    "#O..#....o....#...#",
    "###################",
};
// clang-format on

void load_letter(SkerritLevel& level, char32_t letter, int pos) {
    // The letter's index in the string is the cell's kind: '#' gives 0 and '.' gives 2. M is not
    // among them, so the mouse starts on floor.
    const size_t cell = CELL_LETTERS.find(letter);
    level.board.set_cell(pos, cell == CELL_LETTERS.npos ? SkerritCell::EMPTY : static_cast<SkerritCell>(cell));
    if (letter == 'M')
        level.mouse_home = pos;
    // The index into SPECIES becomes the kind, so the two must keep the same order.
    for (int kind = 0; kind < count_of(SkerritCreature::SPECIES); ++kind)
        if (letter == SkerritCreature::SPECIES[kind].letter)
            level.creatures.push({static_cast<SkerritCreature::Kind>(kind), pos});
}

} // namespace

SkerritLevel SkerritLevel::from_ascii(int rows, int cols, std::span<const std::string_view> map) {
    if (rows != ROWS || cols != COLS)
        throw ArgumentError("level must be {}x{}", ROWS, COLS);
    if (count_of(map) != ROWS)
        throw ArgumentError("map must have {} rows", ROWS);

    SkerritLevel level;
    int pos = 0;
    for (int row = 0; row < ROWS; ++row) {
        // Counted in characters, not bytes, to match the letters walked below; the check also
        // keeps pos within the board.
        if (Utf8::length(map[row]) != COLS)
            throw ArgumentError("row {} must be {} columns", row, COLS);
        for (const Utf8::Character& letter : Utf8::Characters(map[row]))
            load_letter(level, letter.code, pos++);
    }
    return level;
}

SkerritLevel SkerritLevel::demo() {
    return from_ascii(ROWS, COLS, DEMO_LEVEL);
}
