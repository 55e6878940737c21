/*
 * Turns one key event into an edit, a movement, a search or a clipboard action on the workspace's
 * buffer. The key goes through one of two tables, with Ctrl or without. Afterwards the buffer's
 * version tells whether the text changed, and only then is the document told the first line
 * touched and the prompt's note cleared.
 */
#include "apps/code/code_keys.h"

#include "lib/ui/clipboard.h"

void CodeKeys::apply() {
    const int64_t version = buffer_.version();
    // Taken before the key acts, since an edit can remove the selection and move the cursor.
    const int line_before = buffer_.selected_lines().first;
    if (event_.ctrl)
        control_key();
    else
        plain_key();
    if (buffer_.version() != version) {
        workspace_.document.changed_from(std::min(line_before, buffer_.cursor().line));
        workspace_.prompt.clear_note();
    }
}

void CodeKeys::control_key() {
    switch (event_.key) {
    case Key::A: return buffer_.select_all();
    case Key::C: return copy();
    case Key::X: return cut();
    case Key::V: return paste();
    case Key::F: return open_find();
    case Key::G: return workspace_.prompt.open(CodePrompt::Mode::GO_TO_LINE, "");
    case Key::Z: return event_.shift ? redo() : undo();
    case Key::Y: return redo();
    case Key::SLASH: return buffer_.toggle_comment();
    case Key::LEFT: return buffer_.move_word(-1, selecting());
    case Key::RIGHT: return buffer_.move_word(1, selecting());
    case Key::HOME: return buffer_.move_to({}, selecting());
    case Key::END: return buffer_.move_to(buffer_.end(), selecting());
    default: return;
    }
}

void CodeKeys::plain_key() {
    switch (event_.key) {
    case Key::ENTER: return buffer_.newline();
    case Key::TAB: return event_.shift ? buffer_.outdent() : buffer_.tab();
    case Key::BACKSPACE: return buffer_.backspace();
    case Key::DELETE: return buffer_.delete_forward();
    case Key::F3: return workspace_.prompt.find_from_cursor(buffer_, event_.shift ? -1 : 1);
    case Key::LEFT: return buffer_.move_left(selecting());
    case Key::RIGHT: return buffer_.move_right(selecting());
    case Key::UP: return buffer_.move_vertically(-1, selecting());
    case Key::DOWN: return buffer_.move_vertically(1, selecting());
    case Key::PAGE_UP: return page(-1);
    case Key::PAGE_DOWN: return page(1);
    case Key::HOME: return buffer_.move_home(selecting());
    case Key::END: return buffer_.move_end(selecting());
    default: return type();
    }
}

void CodeKeys::type() {
    if (!event_.is_printable())
        return;
    buffer_.type(event_.text());
    buffer_.dedent_closer();
}

void CodeKeys::copy() {
    if (buffer_.has_selection())
        Clipboard::set_text(buffer_.selected_text());
}

void CodeKeys::cut() {
    copy();
    if (buffer_.has_selection())
        buffer_.erase_selection();
}

void CodeKeys::paste() {
    if (!Clipboard::empty())
        buffer_.insert(Clipboard::text());
}

void CodeKeys::open_find() {
    const std::string text = buffer_.has_selection() ? buffer_.selected_text() : workspace_.prompt.query();
    // Only the first line of a selection is searched for: "foo\nbar" gives "foo". Without a
    // newline find() answers npos, and substr() takes the whole text.
    workspace_.prompt.open(CodePrompt::Mode::FIND, text.substr(0, text.find('\n')));
}

void CodeKeys::undo() {
    if (buffer_.can_undo())
        travel(&TextBuffer::undo);
    else
        workspace_.status = "Nothing to undo";
}

void CodeKeys::redo() {
    if (buffer_.can_redo())
        travel(&TextBuffer::redo);
    else
        workspace_.status = "Nothing to redo";
}

// A step of the history can lie anywhere in the text.
void CodeKeys::travel(void (TextBuffer::*step)()) {
    (buffer_.*step)();
    // The call in apply() knows only the lines the cursor left and reached, so a change far above
    // both would keep stale colours without this one.
    workspace_.document.changed_from(0);
}

void CodeKeys::page(int direction) {
    const int lines = direction * workspace_.layout().visible_lines();
    // Cursor and view move by the same number of lines, so the cursor keeps its height in the
    // window except near the ends of the text.
    buffer_.move_vertically(lines, selecting());
    workspace_.scroll_by(lines);
}
