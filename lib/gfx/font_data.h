#pragma once

#include <array>
#include <cstdint>

// What the font tool writes and the system reads: for each font a Header, followed by its coverage bytes.
namespace FontData {

constexpr int FONT_COUNT = 6, GLYPH_COUNT = 156;

constexpr char32_t FIRST_ASCII = ' ';
constexpr int ASCII_COUNT = 95;

// The character of each glyph row: printable ASCII, then the rest.
constexpr std::array<char32_t, GLYPH_COUNT> CODEPOINTS = [] {
    constexpr char32_t OTHERS[] = U"—–‘’“”•…"
                                  U"▶◀■●○♪♫✓✕"
                                  U"↑↓←→↖↗↘↙"
                                  U"☰★☀"
                                  U"°±×÷"
                                  U"éèàäöüÄÖÜßç"
                                  U"€£¥©"
                                  U"⏸⏮⏭⏹⚙⌫"
                                  U"▲▼◆"
                                  U"█▌│─"
                                  U"·";
    static_assert(std::size(OTHERS) - 1 == GLYPH_COUNT - ASCII_COUNT);
    std::array<char32_t, GLYPH_COUNT> codes{};
    for (int row = 0; row < GLYPH_COUNT; ++row)
        codes[row] = row < ASCII_COUNT ? FIRST_ASCII + row : OTHERS[row - ASCII_COUNT];
    return codes;
}();

struct Glyph {
    int32_t advance;            // how far the pen moves right after it
    int32_t x_offset, y_offset; // from the pen and the top of the line to its box
    int32_t width, height;
    int32_t bitmap_offset; // where the box's coverage bytes begin, row by row

    bool operator==(const Glyph&) const = default;
};

struct Header {
    int32_t ascent, line_height;
    int32_t bitmap_size;
    std::array<Glyph, GLYPH_COUNT> glyphs;
};

} // namespace FontData
