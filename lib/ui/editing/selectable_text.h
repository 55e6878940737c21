#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/ui/editing/text_lines.h"
#include "lib/ui/editing/text_position.h"

// Whether a movement extends the selection, as with Shift held.
enum class Selecting { NO, YES };

// Lines of text with a cursor and a selection: all that can be done to a text without changing it.
class SelectableText {
public:
    explicit SelectableText(std::string_view text) : lines_(text) {}

    std::string text() const { return lines_.text(); }
    const TextLines& lines() const { return lines_; }
    int line_count() const { return lines_.size(); }
    const std::string& line(int index) const { return lines_[index]; }
    const std::string& current_line() const { return lines_[cursor_.line]; }
    TextPosition cursor() const { return cursor_; }
    TextPosition end() const;

    // A position outside the text counts as the nearest one inside.
    void move_to(TextPosition position, Selecting selecting = Selecting::NO);
    void move_left(Selecting selecting = Selecting::NO);
    void move_right(Selecting selecting = Selecting::NO);
    // Down, or up for a negative count. A run of these moves aims for the column at which it began.
    void move_vertically(int count, Selecting selecting = Selecting::NO);
    // To the end of the indentation, and from there to column 0.
    void move_home(Selecting selecting = Selecting::NO);
    void move_end(Selecting selecting = Selecting::NO);
    // To the start of the word before for a negative direction, else to the end of the word after.
    void move_word(int direction, Selecting selecting = Selecting::NO);

    bool has_selection() const { return anchor_ && *anchor_ != cursor_; }
    void deselect() { anchor_.reset(); }
    void select(TextPosition anchor, TextPosition cursor);
    void select_all();
    void select_word();

    // Without a selection, both ends are the cursor.
    TextRange selection_range() const;
    std::string selected_text() const;
    // A selection that ends at the start of a line does not touch that line.
    LineSpan selected_lines() const;
    // A selected line break counts as one more column.
    ColumnSpan selected_columns(int index) const;

protected:
    TextPosition clamped(TextPosition position) const;
    // Places the cursor as an edit does, which leaves `moved_` alone.
    void set_cursor(TextPosition position);
    std::string_view before_cursor() const;
    std::string_view after_cursor() const;

    TextLines lines_;
    TextPosition cursor_;
    std::optional<TextPosition> anchor_;
    bool moved_ = false; // The user has placed the cursor since the last edit.

private:
    int length_of(int index) const;

    int goal_column_ = 0;
};
