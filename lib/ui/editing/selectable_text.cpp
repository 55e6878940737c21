/*
 * Moves a cursor through lines of text and keeps an optional anchor, the selection being what lies
 * between the two. The single steps and the moves by word or line go through move_to(), which
 * settles the anchor before set_cursor() clamps the new position. Positions count characters while
 * words are searched by bytes, so the word functions convert between the two.
 */
#include "lib/ui/editing/selectable_text.h"

#include <algorithm>

#include "lib/base/utf8.h"
#include "lib/ui/editing/code_style.h"

namespace {

using CodeStyle::is_word_character;

// No byte of a longer character is a word character, so words can be found byte by byte.
size_t run_start(std::string_view line, size_t offset, bool of_word) {
    while (offset > 0 && is_word_character(line[offset - 1]) == of_word)
        --offset;
    return offset;
}

size_t run_end(std::string_view line, size_t offset, bool of_word) {
    while (offset < line.size() && is_word_character(line[offset]) == of_word)
        ++offset;
    return offset;
}

} // namespace

TextPosition SelectableText::end() const {
    return {line_count() - 1, length_of(line_count() - 1)};
}

void SelectableText::move_to(TextPosition position, Selecting selecting) {
    if (selecting == Selecting::NO)
        deselect();
    else if (!anchor_)
        anchor_ = cursor_;
    set_cursor(position);
    moved_ = true;
}

void SelectableText::move_left(Selecting selecting) {
    // With a selection, a plain step goes to its near end and not one character beyond.
    if (has_selection() && selecting == Selecting::NO)
        move_to(selection_range().first);
    else if (cursor_.column > 0)
        move_to({cursor_.line, cursor_.column - 1}, selecting);
    else if (cursor_.line > 0)
        move_to({cursor_.line - 1, length_of(cursor_.line - 1)}, selecting);
}

void SelectableText::move_right(Selecting selecting) {
    if (has_selection() && selecting == Selecting::NO)
        move_to(selection_range().last);
    else if (!after_cursor().empty())
        move_to({cursor_.line, cursor_.column + 1}, selecting);
    else if (cursor_.line < line_count() - 1)
        move_to({cursor_.line + 1, 0}, selecting);
}

void SelectableText::move_vertically(int count, Selecting selecting) {
    // move_to() resets the goal to the clamped column, so it is saved and put back. From column 20
    // over a line of 5 characters the cursor stands at 5, and returns to 20 on the next line that
    // is long enough.
    const int goal = goal_column_;
    move_to({cursor_.line + count, goal}, selecting);
    goal_column_ = goal;
}

void SelectableText::move_home(Selecting selecting) {
    const int indent = CodeStyle::indentation(current_line());
    // Goes to the first character after the indentation, or from there to column 0. Indentation is
    // made of spaces, so its byte count is also a column.
    move_to({cursor_.line, cursor_.column == indent ? 0 : indent}, selecting);
}

void SelectableText::move_end(Selecting selecting) {
    move_to({cursor_.line, length_of(cursor_.line)}, selecting);
}

void SelectableText::move_word(int direction, Selecting selecting) {
    const std::string& text = current_line();
    const size_t offset = before_cursor().size();
    // At the line's edge there is no word to pass, so the cursor crosses to the neighbouring line
    // as a single step does.
    if (direction < 0 && offset == 0)
        return move_left(selecting);
    if (direction >= 0 && offset == text.size())
        return move_right(selecting);
    const auto skip = direction < 0 ? run_start : run_end;
    // The inner skip passes what is not a word, the outer one the word itself: in "  foo bar",
    // moving right from offset 0 goes to 2 and then 5.
    move_to({cursor_.line, Utf8::column_of(text, skip(text, skip(text, offset, false), true))}, selecting);
}

void SelectableText::select(TextPosition anchor, TextPosition cursor) {
    // move_to() clamps only the cursor, so the anchor is clamped here; once set, it is kept by
    // Selecting::YES.
    anchor_ = clamped(anchor);
    move_to(cursor, Selecting::YES);
}

void SelectableText::select_all() {
    anchor_ = TextPosition{};
    cursor_ = end();
}

void SelectableText::select_word() {
    const std::string& text = current_line();
    const size_t offset = before_cursor().size();
    // Where the cursor touches no word, both runs are empty and the anchor equals the cursor.
    anchor_ = {cursor_.line, Utf8::column_of(text, run_start(text, offset, true))};
    cursor_.column = Utf8::column_of(text, run_end(text, offset, true));
}

TextRange SelectableText::selection_range() const {
    const TextPosition anchor = anchor_.value_or(cursor_);
    return {std::min(anchor, cursor_), std::max(anchor, cursor_)};
}

std::string SelectableText::selected_text() const {
    const auto [first, last] = selection_range();
    if (first.line == last.line)
        return std::string(Utf8::slice(line(first.line), first.column, last.column - first.column));
    std::string text(Utf8::from(line(first.line), first.column));
    for (int index = first.line + 1; index < last.line; ++index)
        text.append("\n").append(line(index));
    return text.append("\n").append(Utf8::first(line(last.line), last.column));
}

LineSpan SelectableText::selected_lines() const {
    const auto [first, last] = selection_range();
    return {first.line, last.column == 0 && last.line > first.line ? last.line - 1 : last.line};
}

ColumnSpan SelectableText::selected_columns(int index) const {
    const auto [first, last] = selection_range();
    if (!has_selection() || index < first.line || index > last.line)
        return {};
    // The extra column stands for the line break, so an empty line inside the selection still
    // spans one column.
    return {index == first.line ? first.column : 0, index == last.line ? last.column : length_of(index) + 1};
}

TextPosition SelectableText::clamped(TextPosition position) const {
    // Needs at least one line, or the upper bound would fall below the lower. The column is
    // clamped against the line already chosen, not the one asked for.
    const int index = std::clamp(position.line, 0, line_count() - 1);
    return {index, std::clamp(position.column, 0, length_of(index))};
}

void SelectableText::set_cursor(TextPosition position) {
    cursor_ = clamped(position);
    goal_column_ = cursor_.column;
}

std::string_view SelectableText::before_cursor() const {
    return Utf8::first(current_line(), cursor_.column);
}

std::string_view SelectableText::after_cursor() const {
    return Utf8::from(current_line(), cursor_.column);
}

int SelectableText::length_of(int index) const {
    return Utf8::length(line(index));
}
