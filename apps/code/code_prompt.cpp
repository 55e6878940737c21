/*
 * Turns keys into searches and line jumps, and lays out the band they are typed in. Enter passes
 * through entered(), while an edit of the field searches at once; both searches end in
 * show_match(), which selects the match in the buffer and writes the note. That note then takes
 * its room from the field in field_box(), which draw() and texts() both ask, so field and note
 * stay side by side.
 */
#include "apps/code/code_prompt.h"

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/gfx/theme.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 16, GAP = 12, MIN_FIELD_W = 60, MAX_FIELD_W = 260;
// How narrow the field gets to leave the note its room.
constexpr int NARROWEST_FIELD_W = 40;

struct Wording {
    std::string_view label, hint;
};

constexpr Wording FIND_WORDING{"Find", "Enter next   Shift+Enter previous   Esc close"};
constexpr Wording GO_TO_LINE_WORDING{"Go to line", "Enter go   Esc close"};

Wording wording(CodePrompt::Mode mode) {
    return mode == CodePrompt::Mode::FIND ? FIND_WORDING : GO_TO_LINE_WORDING;
}

// These keys go on working in the text while the prompt is open.
bool belongs_to_window(const KeyEvent& event) {
    using enum Key;
    const auto among = [&](std::initializer_list<Key> keys) { return std::ranges::count(keys, event.key) > 0; };
    // Ctrl+A, C, V and X stay with the prompt's own field, while other Ctrl keys, such as Ctrl+S,
    // pass to the window.
    return among({F3, UP, DOWN, PAGE_UP, PAGE_DOWN}) || (event.ctrl && !among({A, C, V, X}));
}

} // namespace

void CodePrompt::open(Mode mode, std::string text) {
    mode_ = mode;
    field_.set_text(std::move(text));
    field_.select_all();
    note_.clear();
}

bool CodePrompt::key(const KeyEvent& event, SelectableText& buffer) {
    if (!is_open())
        return false;
    if (event.key == Key::ESC)
        mode_ = Mode::CLOSED;
    else if (event.key == Key::ENTER)
        entered(event.shift ? -1 : 1, buffer);
    else if (belongs_to_window(event))
        return false;
    else if (field_.key(event))
        show_match(buffer, buffer.selection_range().first, 1); // A match stays while it fits the longer query.
    // Keys the field has no use for count as used too, so they don't reach the text behind the
    // prompt.
    return true;
}

void CodePrompt::find_from_cursor(SelectableText& buffer, int direction) {
    const TextPosition first = buffer.selection_range().first;
    // Backward starts one column before the selection: from a match at column 5 it starts at 4,
    // not on that match.
    show_match(buffer, direction > 0 ? buffer.cursor() : TextPosition{first.line, first.column - 1}, direction);
}

void CodePrompt::entered(int direction, SelectableText& buffer) {
    if (mode_ == Mode::FIND)
        return find_from_cursor(buffer, direction);
    if (const int number = saturate<int>(Text::to_i(field_.text())); number > 0)
        buffer.move_to({number - 1, 0});
    mode_ = Mode::CLOSED;
}

void CodePrompt::show_match(SelectableText& buffer, TextPosition start, int direction) {
    // Also ends the call for digits typed in go-to-line mode, where query() is empty.
    if (query().empty())
        return;
    const TextSearch search(query());
    const std::optional<TextPosition> found = search.find(buffer.lines(), start, direction);
    if (!found) {
        note_ = "No match";
        return;
    }
    // A match lies within one line: found at column 4 with length 3, it is selected from 4 to 7.
    buffer.select(*found, {found->line, found->column + search.length()});
    const int count = search.count_matches(buffer.lines());
    note_ = fmt::format("{} {}", count, count == 1 ? "match" : "matches");
}

// In a narrow window the field gives way to the note, so that what the search found is read whole.
Rect CodePrompt::field_box(int top, int width) const {
    const int label_end = MARGIN + Canvas::text_w(wording(mode_).label);
    const int note_w = note_.empty() ? 0 : Canvas::text_w(note_, Gfx::SMALL);
    // With the label ending at 50 and a note 100 wide, a window of 400 gives the field 210, and
    // one of 220 leaves 30, raised to 40. Without a note, 400 would leave 310, cut to 260.
    const int field_w = std::clamp(width - label_end - 2 * GAP - MARGIN - note_w,
                                   note_.empty() ? MIN_FIELD_W : NARROWEST_FIELD_W, MAX_FIELD_W);
    return Rect::at(label_end + GAP, top + 5, field_w, H - 11);
}

std::vector<CodeText> CodePrompt::texts(int top, int width) const {
    const auto [label, hint] = wording(mode_);
    std::vector<CodeText> texts{{"prompt label", Rect::at(MARGIN, top + 10, Canvas::text_w(label), Canvas::font_h()),
                                 std::string(label), Gfx::UI, Theme::DIM}};
    // In a narrow window the note is cut to the room left, or left out where not a letter of it fits.
    const int note_x = field_box(top, width).right() + GAP;
    std::string note = UI::ellipsis(note_, width - MARGIN - note_x, Gfx::SMALL);
    int note_end = note_x;
    if (!note.empty() && note != UI::ELLIPSIS) {
        // Measured before the note's text is moved into the list. Without a note, note_end stays
        // at note_x.
        note_end += Canvas::text_w(note, Gfx::SMALL);
        texts.push_back({std::string(NOTE), Rect::at(note_x, top + 11, note_end - note_x, Canvas::font_h(Gfx::SMALL)),
                         std::move(note), Gfx::SMALL, Theme::DIM});
    }
    const int hint_x = width - MARGIN - Canvas::text_w(hint, Gfx::SMALL);
    // The hint is the first to go: it is written whole or not at all, with more than MARGIN free
    // after the note.
    if (hint_x > note_end + MARGIN)
        texts.push_back({"prompt hint",
                         Rect::at(hint_x, top + 11, Canvas::text_w(hint, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)),
                         std::string(hint), Gfx::SMALL, Theme::FAINT});
    return texts;
}

void CodePrompt::draw(Canvas& canvas, int top) const {
    const Rect band = Rect::at(0, top, canvas.w(), H);
    canvas.fill(band, Theme::PANEL);
    canvas.fill(band.bottom_strip(1), Theme::BORDER);
    field_.draw(canvas, field_box(top, canvas.w()), {.focused = true, .font = Gfx::MONO});
    draw_texts(canvas, texts(top, canvas.w()));
}
