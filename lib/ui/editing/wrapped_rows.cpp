/*
 * Cuts text into rows of a given number of characters. `write` takes the open last row back, joins
 * the new piece to it and lets `add` cut the result again: at width 4, "ab" and then "cdef" become
 * "abcd" and "ef".
 */
#include "lib/ui/editing/wrapped_rows.h"

#include <algorithm>

#include "lib/base/utf8.h"

void WrappedRows::add(std::string_view line, uint32_t color, int columns) {
    do {
        // A line has no more characters than bytes, so a short one needs no counting. At least one
        // character is taken, or the loop would never end.
        const std::string_view row = count_of(line) <= columns ? line : Utf8::first(line, std::max(columns, 1));
        rows_.push_back({std::string(row), color});
        line.remove_prefix(row.size());
    } while (!line.empty());
    open_ = false;
}

void WrappedRows::write(std::string_view text, uint32_t color, int columns) {
    std::string continued;
    if (open_) {
        continued = std::move(rows_.back().text.append(text));
        text = continued;
        rows_.pop_back();
    }
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        add(text.substr(0, end), color, columns);
        text.remove_prefix(end + 1);
    }
    if (text.empty())
        return;

    // The first bytes of a character must stay together in the open row until the others arrive.
    const size_t whole = text.size() - Utf8::unfinished_tail(text);
    add(text.substr(0, whole), color, columns);
    rows_.back().text.append(text.substr(whole));
    // Set last, because `add` closes the row.
    open_ = true;
}

void WrappedRows::keep_newest(int count) {
    if (size() > count)
        rows_.erase(rows_.begin(), rows_.end() - count);
}

void WrappedRows::clear() {
    rows_.clear();
    open_ = false;
}
