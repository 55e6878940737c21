/*
 * Splits a text into lines behind shared pointers and joins them again. Slices and copies take the
 * pointers along, and a change puts a new string in a slot, so lists that hold the old string keep
 * it.
 */
#include "lib/ui/editing/text_lines.h"

#include "lib/base/text.h"

TextLines::TextLines(std::string_view text) {
    for (std::string& line : Text::split_all(text, "\n"))
        lines_.push_back(std::make_shared<const std::string>(std::move(line)));
}

std::string TextLines::text() const {
    std::string text;
    for (int index = 0; index < size(); ++index)
        text.append(index > 0 ? "\n" : "").append(*lines_[index]);
    return text;
}

TextLines TextLines::slice(int first, int count) const {
    TextLines part;
    part.lines_.assign(lines_.begin() + first, lines_.begin() + first + count);
    return part;
}

bool TextLines::same_line(int index, const TextLines& other, int other_index) const {
    // Lines shared by both lists are settled by their pointers; characters are compared just when
    // those differ.
    return lines_[index] == other.lines_[other_index] || (*this)[index] == other[other_index];
}

void TextLines::set(int index, std::string line) {
    lines_[index] = std::make_shared<const std::string>(std::move(line));
}

void TextLines::splice(int first, int count, const TextLines& replacement) {
    const auto start = lines_.begin() + first;
    // An equal count overwrites the slots without shifting the later lines. `replacement` must not
    // be this list itself.
    if (count == replacement.size())
        std::copy(replacement.lines_.begin(), replacement.lines_.end(), start);
    else
        lines_.insert(lines_.erase(start, start + count), replacement.lines_.begin(), replacement.lines_.end());
}
