/*
 * Turns a canvas into run-length text and back. Encoding compares the finished text of each row
 * with that of the row above to find repeats. Decoding eats the text from the front through string
 * views, checks the header, size and line count before it makes the canvas, and then fills the
 * rows from the top down, since a repeated row copies the one just painted.
 */
#include "lib/gfx/paint_file.h"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "lib/base/text.h"

namespace {

constexpr std::string_view SAME_ROW = "=";

// By hand, because a noisy picture has a quarter of a million runs.
void append_run(std::string& text, int count, Color color) {
    // A count takes at most ten digits, then come a colon and six hex digits: 17 of the 24
    // characters, with no terminator.
    char run[24];
    char* end = std::to_chars(run, run + 12, count).ptr;
    *end++ = ':';
    // Starting at bit 20 skips the top eight bits, which hold the alpha.
    for (int shift = 20; shift >= 0; shift -= 4)
        *end++ = "0123456789ABCDEF"[color >> shift & 0xF];
    text.append(run, end - run);
}

std::string encode_row(std::span<const Color> row) {
    std::string text;
    for (auto start = row.begin(); start != row.end();) {
        const auto end = std::find_if(start, row.end(), [&](Color pixel) { return pixel != *start; });
        if (!text.empty())
            text += ' ';
        append_run(text, static_cast<int>(end - start), *start);
        start = end;
    }
    return text;
}

// Takes the text up to the next separator, and that too, off the front.
std::string_view take_until(std::string_view& text, char separator) {
    const std::string_view piece = text.substr(0, text.find(separator));
    // Without a separator the piece is the whole text, and the minimum keeps the extra one from
    // reaching past its end.
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

// Empty when only white space is left.
std::string_view take_word(std::string_view& text) {
    const auto start = std::find_if_not(text.begin(), text.end(), Text::is_space);
    const auto end = std::find_if(start, text.end(), Text::is_space);
    text = {end, text.end()};
    return {start, end};
}

std::optional<Size> decode_size(std::string_view line) {
    // Two declarators are evaluated in order, so the width takes the first word and the height the
    // second.
    const int64_t width = Text::to_i(take_word(line)), height = Text::to_i(take_word(line));
    if (std::min(width, height) < 1 || std::max(width, height) > PaintFile::MAX_SIDE)
        return std::nullopt;
    return Size{static_cast<int>(width), static_cast<int>(height)};
}

void decode_runs(std::span<Color> row, std::string_view line) {
    while (!row.empty() && !line.empty()) {
        std::string_view run = take_word(line);
        // With 4 pixels left, "9:FF0000" paints 4. A count of zero or less paints none, but its
        // word is used up, so the loop still ends.
        const int count = std::clamp(saturate<int>(Text::to_i(take_until(run, ':'))), 0, count_of(row));
        std::fill_n(row.begin(), count, Gfx::opaque(static_cast<Color>(Text::to_i(run, 16))));
        row = row.subspan(count);
    }
}

} // namespace

std::string PaintFile::encode(const Canvas& picture) {
    std::string text = fmt::format("{}\n{} {}\n", HEADER, picture.w(), picture.h());
    std::string above;
    for (int y = 0; y < picture.h(); ++y) {
        std::string runs = encode_row(picture.row(y));
        text.append(runs == above ? SAME_ROW : runs).append("\n");
        // Holds the row's real runs even where "=" was written, so a third equal row is still
        // recognised.
        above = std::move(runs);
    }
    return text;
}

std::optional<Canvas> PaintFile::decode(std::string_view text) {
    text = text.substr(0, text.find_last_not_of('\n') + 1);
    if (take_until(text, '\n') != HEADER)
        return std::nullopt;
    const auto size = decode_size(take_until(text, '\n'));
    // Empty text would count as one line, 0 + 1, and pass for a height of 1, hence its own test.
    if (!size || text.empty() || std::ranges::count(text, '\n') + 1 < size->height)
        return std::nullopt;

    Canvas picture(*size, PAPER);
    for (int y = 0; y < picture.h(); ++y) {
        if (const std::string_view line = take_until(text, '\n'); line != SAME_ROW)
            decode_runs(picture.row(y), line);
        else if (y > 0)
            std::ranges::copy(picture.row(y - 1), picture.row(y).begin());
    }
    return picture;
}
