#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ui/editing/text_lines.h"
#include "lib/ui/editing/text_position.h"

// Looks for a text within lines. A query without capitals matches in any case; the empty one matches nothing.
class TextSearch {
public:
    explicit TextSearch(std::string_view query);

    int length() const;

    // The nearest match that starts at or beyond a position, going forwards (1) or backwards (-1) and around the ends.
    std::optional<TextPosition> find(const TextLines& lines, TextPosition start, int direction) const;
    // These two pass over matches that overlap an earlier one.
    std::vector<ColumnSpan> matches_in(std::string_view line) const;
    int count_matches(const TextLines& lines) const;

private:
    std::optional<int> find_in_line(std::string_view line, int column, int direction) const;
    std::string folded(std::string_view line) const;

    std::string query_;
    bool ignores_case_;
};
