#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "lib/base/numbers.h"

// Printed text as coloured rows, oldest first, each cut to the width that held when it was added.
class WrappedRows {
public:
    struct Row {
        std::string text;
        uint32_t color = 0;
    };

    int size() const { return count_of(rows_); }
    const Row& operator[](int index) const { return rows_[index]; }
    // Whether the next write goes on in the last row.
    bool is_open() const { return open_; }

    // One whole line, which takes a row even if it is empty.
    void add(std::string_view line, uint32_t color, int columns);
    // A piece of a stream, which may end within a line or even within a character.
    void write(std::string_view text, uint32_t color, int columns);
    void close_line() { open_ = false; }

    void keep_newest(int count);
    void clear();

private:
    std::deque<Row> rows_;
    bool open_ = false;
};
