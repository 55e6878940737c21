/*
 * Keeps the wrapped output and a scroll position counted in rows back from the newest. Both ways
 * of printing wrap at the current width, trim old rows and return to the newest. Changes pass
 * through scroll_by(), which clamps the position and marks the view stale.
 */
#include "apps/terminal/terminal_screen.h"

#include "lib/base/text.h"

namespace {

std::string without_tabs(std::string_view text) {
    return Text::replace_all(text, "\t", "  ");
}

} // namespace

void TerminalScreen::resize(Size grid) {
    grid_ = grid;
    // Moves nothing by itself, but clamps the position to the new height and marks the view stale.
    scroll_by(0);
}

void TerminalScreen::puts_line(std::string_view text, Color color) {
    // Ends a row that write() left open, even when the text is empty.
    lines_.close_line();
    if (!text.empty())
        lines_.write(without_tabs(text) + '\n', color, columns());
    lines_.keep_newest(LINE_LIMIT);
    show_newest();
}

void TerminalScreen::write(std::string_view text) {
    lines_.write(without_tabs(text), Theme::TEXT, columns());
    lines_.keep_newest(LINE_LIMIT);
    show_newest();
}

void TerminalScreen::clear() {
    lines_.clear();
    show_newest();
}

int TerminalScreen::first_row() const {
    // With 100 lines and 24 rows, max_scroll() is 77; scrolled back by 3, the view starts at row
    // 74.
    return max_scroll() - scroll_;
}

void TerminalScreen::scroll_by(int count) {
    scroll_ = std::clamp(scroll_ + count, 0, max_scroll());
    stale_ = true;
}

void TerminalScreen::show_newest() {
    scroll_by(-scroll_);
}

int TerminalScreen::max_scroll() const {
    return std::max(lines_.size() + 1 - rows(), 0);
}
