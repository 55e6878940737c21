/*
 * Edits and draws a field with one line of text. `key` hands an event to `control_key` or
 * `plain_key`, which change the text and report whether they used the key. The cursor counts
 * characters while the string is cut by bytes, so columns go through `Utf8::offset_of` first. A
 * selection is the whole text or nothing, held in one flag that typing, erasing and moving left
 * look at.
 */
#include "lib/ui/text_field.h"

#include <algorithm>
#include <utility>

#include "lib/base/utf8.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"

namespace {

constexpr int PADDING = 10, CURSOR_WIDTH = 2, CLIP_MARGIN = 2;
// The text scrolls so that the cursor stays this far from the right edge.
constexpr int CURSOR_ROOM = 4;

std::string_view first_line(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

TextField::TextField(std::string text, int limit) : limit_(limit) {
    set_text(std::move(text));
}

void TextField::set_text(std::string text) {
    // The limit isn't applied here, so a text set this way may be longer than typing allows.
    text_ = std::move(text);
    cursor_ = Utf8::length(text_);
    all_selected_ = false;
}

void TextField::select_all() {
    cursor_ = Utf8::length(text_);
    all_selected_ = !empty();
}

void TextField::insert(std::string_view text) {
    // At a limit of 10, a text of 8 characters leaves room for 2, but for 10 if it is all selected
    // and about to go. A text already over the limit gives a negative room, which counts as none.
    const int room = std::max(limit_, 0) - (all_selected_ ? 0 : Utf8::length(text_));
    const std::string taken(Utf8::first(text, std::max(room, 0)));
    if (all_selected_)
        clear();
    text_.insert(Utf8::offset_of(text_, cursor_), taken);
    move_cursor(cursor_ + Utf8::length(taken));
}

bool TextField::key(const KeyEvent& event) {
    const bool used = event.ctrl ? control_key(event.key) : plain_key(event);
    // A used key ends the selection, even copying; Ctrl+A is left out because it has just made
    // one.
    if (used && !event.is_ctrl(Key::A))
        all_selected_ = false;
    return used;
}

bool TextField::control_key(Key key) {
    switch (key) {
    case Key::A: select_all(); break;
    // Copying and cutting take the whole text, selected or not.
    case Key::C: Clipboard::set_text(text_); break;
    case Key::V: insert(first_line(Clipboard::text())); break;
    case Key::X:
        Clipboard::set_text(text_);
        clear();
        break;
    default: return false;
    }
    return true;
}

bool TextField::plain_key(const KeyEvent& event) {
    switch (event.key) {
    // From a full selection, left goes to the start, while right stays at the end, where
    // `select_all` put the cursor.
    case Key::LEFT: move_cursor(all_selected_ ? 0 : cursor_ - 1); break;
    case Key::RIGHT: move_cursor(cursor_ + 1); break;
    case Key::HOME: move_cursor(0); break;
    case Key::END: move_cursor(Utf8::length(text_)); break;
    case Key::BACKSPACE: erase(1, 0); break;
    case Key::DELETE: erase(0, 1); break;
    default:
        if (!event.is_printable())
            return false;
        insert(event.text());
    }
    return true;
}

void TextField::erase(int before, int after) {
    if (all_selected_)
        return clear();
    // With the cursor at 2 in "héllo", backspace starts at column 1 and erases the two bytes of
    // "é". At column 0 the range is empty.
    const int first = std::max(cursor_ - before, 0);
    const size_t start = Utf8::offset_of(text_, first);
    text_.erase(start, Utf8::offset_of(text_, cursor_ + after) - start);
    move_cursor(first);
}

void TextField::move_cursor(int column) {
    // Callers may pass a column outside the text, as the arrow keys do at either end.
    cursor_ = std::clamp(column, 0, Utf8::length(text_));
}

void TextField::draw(Canvas& canvas, Rect box, const TextFieldOptions& options) const {
    canvas.rrect(box, UI::CONTROL_RADIUS, options.focused ? UI::FOCUS : Theme::BORDER);
    canvas.rrect(box.inset(1), UI::CONTROL_RADIUS - 1, Theme::FIELD);
    draw_text(canvas, box.inset(PADDING, 0), options);
}

void TextField::draw_text(Canvas& canvas, Rect area, const TextFieldOptions& options) const {
    const auto clip = canvas.clipped(area.inset(-CLIP_MARGIN, 0));
    const FontId font = options.font;
    const Rect line = area.centered({area.width(), Gfx::line_height(font)});
    // Only the field being edited scrolls to its cursor.
    if (!options.focused) {
        const bool placeholder = empty();
        UI::text_fit(canvas, line.origin(), placeholder ? options.placeholder : text_, area.width(),
                     placeholder ? Theme::FAINT : Theme::TEXT, font);
        return;
    }
    const int cursor_offset = Gfx::text_width(Utf8::first(text_, cursor_), font);
    // In an area 100 wide, a cursor at 120 moves the text left by 120 - 100 + 4 = 24 and shows at
    // 96. Up to an offset of 96 nothing moves.
    const Rect scrolled = line.moved(-std::max(cursor_offset - area.width() + CURSOR_ROOM, 0), 0);
    if (all_selected_)
        canvas.fill(scrolled.with_width(Gfx::text_width(text_, font)).inset(-1, 0), Theme::SELECTION);
    canvas.text(scrolled.origin(), text_, Theme::TEXT, font);
    if (options.focused)
        canvas.fill(scrolled.moved(cursor_offset, 0).with_width(CURSOR_WIDTH), UI::FOCUS);
}
