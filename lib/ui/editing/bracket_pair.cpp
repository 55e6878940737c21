/*
 * Finds a bracket's partner by counting nesting depth. matching_brackets() turns the cursor's
 * column into a byte offset and picks the bracket, and find_partner() walks from it, forward from
 * an opener and backward from a closer, then turns the offset it stops at into a column.
 */
#include "lib/ui/editing/bracket_pair.h"

#include "lib/base/utf8.h"
#include "lib/ui/editing/code_style.h"

namespace {

using namespace CodeStyle;

bool has_bracket_at(std::string_view line, int offset) {
    return offset >= 0 && offset < count_of(line) &&
           (is_one_of(line[offset], OPENING_BRACKETS) || is_one_of(line[offset], CLOSING_BRACKETS));
}

// Brackets are single bytes, so the walk needs no decoding.
std::optional<TextPosition> find_partner(const TextLines& lines, int first_line, int first_offset) {
    const char bracket = lines[first_line][first_offset];
    const int direction = is_one_of(bracket, OPENING_BRACKETS) ? 1 : -1;
    const char partner = direction > 0 ? *closer_for(bracket) : OPENING_BRACKETS[CLOSING_BRACKETS.find(bracket)];

    int depth = 0;
    for (int distance = 0; distance < BracketPair::BRACKET_SEARCH_LINES; ++distance) {
        const int index = first_line + distance * direction;
        if (index < 0 || index >= lines.size())
            break;
        const std::string& text = lines[index];
        const int size = count_of(text);
        // On an empty line this is 0 or -1, and either fails the loop's test at once.
        const int near_end = direction > 0 ? 0 : size - 1;
        for (int offset = distance == 0 ? first_offset : near_end; offset >= 0 && offset < size; offset += direction) {
            // The first bracket counts itself, so depth is zero again only at its partner. In
            // "(a(b))" from offset 0 it goes 1, 2, 1, 0 and stops at offset 5. Other kinds of
            // bracket are passed over.
            depth += (text[offset] == bracket) - (text[offset] == partner);
            if (depth == 0)
                return TextPosition{index, Utf8::column_of(text, offset)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<BracketPair> matching_brackets(const TextLines& lines, TextPosition cursor) {
    const std::string& line = lines[cursor.line];
    const int offset = static_cast<int>(Utf8::offset_of(line, cursor.column));
    // One step back is both one byte and one column, since a bracket is a single byte. At the
    // line's start it gives offset -1, which has_bracket_at() refuses.
    const int back = has_bracket_at(line, offset) ? 0 : 1;
    if (!has_bracket_at(line, offset - back))
        return std::nullopt;
    const auto partner = find_partner(lines, cursor.line, offset - back);
    if (!partner)
        return std::nullopt;
    return BracketPair{{cursor.line, cursor.column - back}, *partner};
}
