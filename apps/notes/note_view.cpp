/*
 * Turns cursor and pointer into scroll positions and text positions, with columns in characters
 * and scroll_x in pixels. scroll_to_cursor() moves the view just far enough, and fit() then takes
 * back scrolling that the window no longer needs.
 */
#include "apps/notes/note_view.h"

#include "lib/base/utf8.h"
#include "lib/ui/ui.h"

namespace {

// A press this close to a character's right edge puts the cursor after it.
constexpr int POINTING_SLACK = 3;

} // namespace

int NoteView::x_of(std::string_view line, int column) {
    return Gfx::text_width(Utf8::first(line, column));
}

void NoteView::scroll_to_cursor(const SelectableText& text, const NotesLayout& layout) {
    const auto [line, column] = text.cursor();
    const int x = x_of(text.current_line(), column);
    first_line = std::clamp(first_line, line - layout.visible_lines() + 1, line);
    scroll_x = std::clamp(scroll_x, x - layout.text_room(), x);
}

void NoteView::fit(const SelectableText& text, const NotesLayout& layout) {
    scroll_to_cursor(text, layout);
    first_line = std::min(first_line, std::max(text.line_count() - layout.visible_lines(), 0));
    scroll_x = std::max(x_of(text.current_line(), text.cursor().column) - layout.text_room(), 0);
}

void NoteView::scroll_lines(int lines, const SelectableText& text) {
    first_line = std::clamp(first_line + lines, 0, text.line_count() - 1);
}

TextPosition NoteView::position_at(Point point, const SelectableText& text, const NotesLayout& layout) const {
    const auto [x, y] = point - layout.text_origin();
    // A drag below the text still finds lines past the last one shown, which lets it scroll down:
    // a window 470 high shows 19 lines, but rows count up to 22.
    const int row = std::clamp(y, 0, layout.client.height) / NotesLayout::LINE_H;
    const int line = std::min(first_line + row, text.line_count() - 1);
    return {line, Utf8::length(UI::fitting_beginning(text.line(line), x + scroll_x + POINTING_SLACK))};
}
