/*
 * Draws glyphs by rule instead of taking them from a font file. Symbols are outline functions that
 * answer for one point of a square; coverage samples them many times a pixel to get soft edges.
 * Cell pieces are plain rectangles on whole pixels at full coverage. Both public functions answer
 * nothing for a character they do not know, so they can be tried on any code.
 */
#include "tools/fonts/symbols.h"

#include <cmath>

namespace {

constexpr int SAMPLES_PER_SIDE = 16;

// Whether a point of a square `side` pixels wide is inked. Straight edges lie on whole pixels, to stay sharp.
using Outline = bool (*)(double x, double y, double side);

bool stop(double, double, double) {
    return true;
}

bool pause(double x, double, double side) {
    // For a side of 10 the bars are 3 wide and cover columns 0 to 2 and 7 to 9.
    const double bar = std::round(side / 3);
    return x < bar || x >= side - bar;
}

bool next_track(double x, double y, double side) {
    // The last fifth is an upright bar, and the triangle shrinks from full height at x = 0 to
    // nothing at the bar. A side of 10 puts the tip at 8.
    const double tip = side - std::max(std::round(side / 5), 1.0);
    return x >= tip || std::abs(y - side / 2) <= side / 2 * (1 - x / tip);
}

bool previous_track(double x, double y, double side) {
    return next_track(side - x, y, side);
}

bool three_bars(double, double y, double side) {
    // Rounding down keeps bars and gaps on whole pixels: a side of 11 gives bars of 2 every 4
    // rows, at 0, 4 and 8, and one empty row below.
    const double bar = std::max(std::floor(side / 5), 1.0), period = std::floor((side - bar) / 2);
    return y < 2 * period + bar && std::fmod(y, period) < bar;
}

constexpr std::pair<char32_t, Outline> SYMBOLS[] = {
    {U'⏸', pause}, {U'⏮', previous_track}, {U'⏭', next_track}, {U'⏹', stop}, {U'☰', three_bars}};

int coverage(Outline outline, Point pixel, int side) {
    const auto offset = [](int sample) { return (sample + 0.5) / SAMPLES_PER_SIDE; };
    int inked = 0;
    for (int row = 0; row < SAMPLES_PER_SIDE; ++row)
        for (int column = 0; column < SAMPLES_PER_SIDE; ++column)
            inked += outline(pixel.x + offset(column), pixel.y + offset(row), side);
    // All 256 samples inked give exactly 255; half of them give 127.
    return inked * 255 / (SAMPLES_PER_SIDE * SAMPLES_PER_SIDE);
}

} // namespace

std::optional<GlyphImage> draw_symbol(char32_t code, const GlyphImage& black_square) {
    const auto symbol = std::ranges::find(SYMBOLS, code, &std::pair<char32_t, Outline>::first);
    if (symbol == std::end(SYMBOLS))
        return std::nullopt;
    const int side = std::min(black_square.box.height() - 1, black_square.advance - 1);
    const Rect box = black_square.box.centered({side, side});
    return GlyphImage::draw(black_square.advance, box, [&](int x, int y) {
        return coverage(symbol->second, Point{x, y} - box.origin(), side);
    });
}

std::optional<GlyphImage> draw_cell_piece(char32_t code, int advance, int line_height, int pixels) {
    // One pixel of stroke for every 14 of size, rounded to the nearest but at least 1: 14 gives 1,
    // 22 gives 2 and 56 gives 4.
    const int stroke = std::max((pixels + 7) / 14, 1);
    Rect ink;
    switch (code) {
    case U'█': ink = Rect::at(0, 0, advance, line_height); break;
    case U'▌': ink = Rect::at(0, 0, advance / 2, line_height); break;
    // An odd remainder rounds down, so an advance of 8 puts a stroke of 1 at x = 3. Cells of equal
    // size agree on it, and their lines meet.
    case U'│': ink = Rect::at((advance - stroke) / 2, 0, stroke, line_height); break;
    case U'─': ink = Rect::at(0, (line_height - stroke) / 2, advance, stroke); break;
    default: return std::nullopt;
    }
    return GlyphImage::draw(advance, ink, [](int, int) { return 255; });
}
