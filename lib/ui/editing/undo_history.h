#pragma once

#include <deque>
#include <optional>

#include "lib/ui/editing/text_lines.h"
#include "lib/ui/editing/text_position.h"

// The steps of a text's editing. A step opens with a copy of the list of lines; when it closes, only the lines that
// differ from that copy are kept.
class UndoHistory {
public:
    static constexpr int UNDO_LIMIT = 200;

    bool can_undo() const { return step_ || !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }

    // Ends the step under way and begins one that holds every change from now on.
    void open_step(const TextLines& lines, TextPosition cursor);

    // Both change the lines and answer where the cursor belongs, or nothing if there was no step.
    std::optional<TextPosition> undo(TextLines& lines, TextPosition cursor);
    std::optional<TextPosition> redo(TextLines& lines, TextPosition cursor);

private:
    struct OpenStep {
        TextLines lines;
        TextPosition cursor;
    };

    // To take it back, `removed` goes in the place of the `added` lines from `first_line` on.
    struct TextChange {
        int first_line = 0;
        TextLines removed;
        int added = 0;
        TextPosition cursor;
    };
    using Changes = std::deque<TextChange>;

    void close_step(const TextLines& lines);
    static std::optional<TextPosition> swap(Changes& from, Changes& to, TextLines& lines, TextPosition cursor);

    Changes undo_;
    Changes redo_;
    std::optional<OpenStep> step_;
};
