#pragma once

#include <compare>

// A gap between two characters of a text. Both numbers count from 0, and columns count characters.
struct TextPosition {
    int line = 0;
    int column = 0;

    auto operator<=>(const TextPosition&) const = default;
};

// The text between two positions, the earlier one first.
struct TextRange {
    TextPosition first;
    TextPosition last;

    bool operator==(const TextRange&) const = default;
};

// Whole lines, both ends included.
struct LineSpan {
    int first = 0;
    int last = 0;

    bool operator==(const LineSpan&) const = default;
};

// Columns of one line, up to but not including the last.
struct ColumnSpan {
    int first = 0;
    int last = 0;

    bool operator==(const ColumnSpan&) const = default;
};
