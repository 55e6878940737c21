#pragma once

#include <optional>

#include "lib/ui/editing/text_lines.h"
#include "lib/ui/editing/text_position.h"

// A bracket and the one that opens or closes it.
struct BracketPair {
    // Bounds the work that each key causes, however long the text is.
    static constexpr int BRACKET_SEARCH_LINES = 400;

    TextPosition bracket;
    TextPosition partner;

    bool operator==(const BracketPair&) const = default;
};

// The pair of the bracket after the cursor, or else before it. Brackets in strings and comments count like any other.
std::optional<BracketPair> matching_brackets(const TextLines& lines, TextPosition cursor);
