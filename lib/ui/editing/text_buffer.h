#pragma once

#include <cstdint>

#include "lib/ui/editing/selectable_text.h"
#include "lib/ui/editing/undo_history.h"

// The editable text of the code editor and of the notes. A run of like edits, such as typing a word, is one undo step.
class TextBuffer : public SelectableText {
public:
    explicit TextBuffer(std::string_view text = {}) : SelectableText(text) {}

    // Counts the edits, so it never comes back to an earlier number, not even by undoing.
    int64_t version() const { return version_; }

    // Puts a text, which may hold line feeds, in the place of the selection.
    void insert(std::string_view text);
    void erase_selection();
    // Takes a whole level of indentation, and both halves of an empty pair of brackets or quotes.
    void backspace();
    void delete_forward();
    // Spaces up to the next level, or one level more for the selected lines.
    void tab();
    void outdent();

    // One character: a bracket or quote brings its closer, steps over one or wraps the selection.
    void type(std::string_view character);
    // Moves a line that has just become "end", "else" or the like back a level.
    void dedent_closer();
    // A line break that keeps the indentation, with a level more after a line that opens a block.
    void newline();
    void toggle_comment();

    bool can_undo() const { return history_.can_undo(); }
    bool can_redo() const { return history_.can_redo(); }
    void undo() { restore(history_.undo(lines_, cursor_)); }
    void redo() { restore(history_.redo(lines_, cursor_)); }

private:
    enum class Edit { TYPE, SPACE, CUT, DELETE, ERASE, COMMENT, INDENT, OUTDENT };

    void remember(Edit kind);
    void restore(std::optional<TextPosition> cursor);
    TextPosition replace(TextRange range, std::string_view text);
    void shift_lines(Edit kind);
    void wrap_selection(char opener, char closer);
    bool in_empty_pair() const;
    bool all_commented(LineSpan span) const;
    int previous_indentation() const;

    UndoHistory history_;
    std::optional<Edit> last_edit_;
    int64_t version_ = 1;
};
