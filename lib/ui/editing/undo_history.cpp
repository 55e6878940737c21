/*
 * Keeps what edits did to a text as replaced blocks of lines. `open_step` must come before the
 * lines change; the edits after it go unreported until `close_step` compares the lines with the
 * copy. Undoing and redoing are the same `swap` with the two lists exchanged.
 */
#include "lib/ui/editing/undo_history.h"

#include <algorithm>
#include <utility>

void UndoHistory::open_step(const TextLines& lines, TextPosition cursor) {
    close_step(lines);
    step_ = {lines, cursor};
    // These changes name line numbers that the coming edit may shift.
    redo_.clear();
}

std::optional<TextPosition> UndoHistory::undo(TextLines& lines, TextPosition cursor) {
    close_step(lines);
    return swap(undo_, redo_, lines, cursor);
}

std::optional<TextPosition> UndoHistory::redo(TextLines& lines, TextPosition cursor) {
    // No step needs closing here: opening one empties `redo_`, and undoing closes it before
    // filling `redo_`.
    return swap(redo_, undo_, lines, cursor);
}

void UndoHistory::close_step(const TextLines& lines) {
    if (!step_)
        return;
    const auto [before, cursor] = *std::exchange(step_, std::nullopt);

    const int limit = std::min(before.size(), lines.size());
    int head = 0;
    while (head < limit && before.same_line(head, lines, head))
        ++head;
    int tail = 0;
    // The limit keeps head and tail from overlapping: from two equal lines to three, the head
    // takes 2, the tail 0, and one line counts as added.
    while (head + tail < limit && before.same_line(before.size() - 1 - tail, lines, lines.size() - 1 - tail))
        ++tail;

    const int removed = before.size() - head - tail;
    const int added = lines.size() - head - tail;
    if (removed == 0 && added == 0)
        return;
    undo_.push_back({head, before.slice(head, removed), added, cursor});
    if (count_of(undo_) > UNDO_LIMIT)
        undo_.pop_front();
}

// Applies the newest change of one list and leaves its inverse on the other.
std::optional<TextPosition> UndoHistory::swap(Changes& from, Changes& to, TextLines& lines, TextPosition cursor) {
    if (from.empty())
        return std::nullopt;
    const TextChange change = std::move(from.back());
    from.pop_back();
    // The slice must be taken before `splice` overwrites those lines.
    to.push_back({change.first_line, lines.slice(change.first_line, change.added), change.removed.size(), cursor});
    lines.splice(change.first_line, change.added, change.removed);
    return change.cursor;
}
