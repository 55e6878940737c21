#pragma once

#include "apps/notes/notes_layout.h"
#include "lib/ui/editing/selectable_text.h"

// The part of a note that the paper shows. Lines are not wrapped, so it scrolls both ways.
struct NoteView {
    // In pixels from the start of the line.
    static int x_of(std::string_view line, int column);

    // No further than it takes.
    void scroll_to_cursor(const SelectableText& text, const NotesLayout& layout);
    // After a resize: no further than the new size takes, so a window that grows shows more of the note rather than
    // leave it scrolled past the room it now has.
    void fit(const SelectableText& text, const NotesLayout& layout);
    void scroll_lines(int lines, const SelectableText& text);
    TextPosition position_at(Point point, const SelectableText& text, const NotesLayout& layout) const;

    int first_line = 0;
    int scroll_x = 0;
};
