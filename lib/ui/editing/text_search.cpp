/*
 * Finds a query in lines by their bytes and answers in columns. `find` goes from line to line with
 * `find_in_line` and stops at the first match, while `count_matches` adds up what `matches_in`
 * collects. Both ways compare the query with `folded` text, so they agree on case.
 */
#include "lib/ui/editing/text_search.h"

#include <limits>

#include "lib/base/text.h"
#include "lib/base/utf8.h"

// A query that lowering leaves as it is has no capitals: "abc" also finds "ABC", but "Abc" finds
// just "Abc".
TextSearch::TextSearch(std::string_view query) : query_(query), ignores_case_(Text::downcase(query) == query) {}

int TextSearch::length() const {
    return Utf8::length(query_);
}

// Needs at least one line and a start line among them, as that line is read before anything is
// checked.
std::optional<TextPosition> TextSearch::find(const TextLines& lines, TextPosition start, int direction) const {
    if (query_.empty())
        return std::nullopt;
    // The first line is looked at again in the end, for a match on the other side of the start.
    for (int looked_at = 0; looked_at <= lines.size(); ++looked_at) {
        if (const auto column = find_in_line(lines[start.line], start.column, direction))
            return TextPosition{start.line, *column};
        start = {floor_mod(start.line + direction, lines.size()), direction > 0 ? 0 : std::numeric_limits<int>::max()};
    }
    return std::nullopt;
}

std::vector<ColumnSpan> TextSearch::matches_in(std::string_view line) const {
    std::vector<ColumnSpan> matches;
    if (query_.empty())
        return matches;
    const std::string text = folded(line);
    std::string_view rest = text;
    for (size_t offset = rest.find(query_); offset != std::string_view::npos; offset = rest.find(query_)) {
        // Columns in `rest` count from the end of the last match. For "ab" in "xabyab", the first
        // match is 1 to 3, and the second starts at 3 + 1 = 4.
        const int first = (matches.empty() ? 0 : matches.back().last) + Utf8::column_of(rest, offset);
        matches.push_back({first, first + length()});
        rest.remove_prefix(offset + query_.size());
    }
    return matches;
}

int TextSearch::count_matches(const TextLines& lines) const {
    int count = 0;
    for (int index = 0; index < lines.size(); ++index)
        count += count_of(matches_in(lines[index]));
    return count;
}

std::optional<int> TextSearch::find_in_line(std::string_view line, int column, int direction) const {
    // Before column 0 there is nothing to find backwards, so `find` goes on to the next line in
    // its direction.
    if (column < 0)
        return std::nullopt;
    const std::string text = folded(line);
    const size_t from = Utf8::offset_of(text, column);
    const size_t offset = direction > 0 ? text.find(query_, from) : text.rfind(query_, from);
    return offset == std::string::npos ? std::nullopt : std::optional(Utf8::column_of(text, offset));
}

// Lowering maps one character to one, so the columns stay those of the line.
std::string TextSearch::folded(std::string_view line) const {
    return ignores_case_ ? Text::downcase(line) : std::string(line);
}
