#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/numbers.h"

// A list of lines that are replaced but never changed in place, so that a copy of the list shares their characters.
class TextLines {
public:
    TextLines() = default;
    // One line more than the text has line feeds.
    explicit TextLines(std::string_view text);

    int size() const { return count_of(lines_); }
    const std::string& operator[](int index) const { return *lines_[index]; }
    // The lines with line feeds between them.
    std::string text() const;
    TextLines slice(int first, int count) const;
    bool same_line(int index, const TextLines& other, int other_index) const;

    void set(int index, std::string line);
    // Puts other lines in the place of `count` lines.
    void splice(int first, int count, const TextLines& replacement);

private:
    std::vector<std::shared_ptr<const std::string>> lines_;
};
