#include "apps/code/code_prompt.h"

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/gfx/theme.h"

namespace {

constexpr int MARGIN = 16, GAP = 12, MIN_FIELD_W = 60, MAX_FIELD_W = 260;

struct Wording {
    std::string_view label, hint;
};

constexpr Wording FIND_WORDING{"Find", "Enter next   Shift+Enter previous   Esc close"};
constexpr Wording GO_TO_LINE_WORDING{"Go to line", "Enter go   Esc close"};

// These keys go on working in the text while the prompt is open.
bool belongs_to_window(const KeyEvent& event) {
    using enum Key;
    const auto among = [&](std::initializer_list<Key> keys) { return std::ranges::count(keys, event.key) > 0; };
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
    return true;
}

void CodePrompt::find_from_cursor(SelectableText& buffer, int direction) {
    const TextPosition first = buffer.selection_range().first;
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
    if (query().empty())
        return;
    const TextSearch search(query());
    const std::optional<TextPosition> found = search.find(buffer.lines(), start, direction);
    if (!found) {
        note_ = "No match";
        return;
    }
    buffer.select(*found, {found->line, found->column + search.length()});
    const int count = search.count_matches(buffer.lines());
    note_ = fmt::format("{} {}", count, count == 1 ? "match" : "matches");
}

void CodePrompt::draw(Canvas& canvas, int top) const {
    const auto [label, hint] = mode_ == Mode::FIND ? FIND_WORDING : GO_TO_LINE_WORDING;
    const Rect band = Rect::at(0, top, canvas.w(), H);
    canvas.fill(band, Theme::PANEL);
    canvas.fill(band.bottom_strip(1), Theme::BORDER);

    const int label_end = canvas.text(MARGIN, top + 10, label, Theme::DIM);
    const int field_w = std::clamp(band.width() - label_end - 2 * GAP - MARGIN, MIN_FIELD_W, MAX_FIELD_W);
    const Rect box = Rect::at(label_end + GAP, top + 5, field_w, H - 11);
    field_.draw(canvas, box, {.focused = true, .font = Gfx::MONO});

    const int note_end = canvas.text(box.right() + GAP, top + 11, note_, Theme::DIM, Gfx::SMALL);
    const int hint_x = band.width() - MARGIN - Canvas::text_w(hint, Gfx::SMALL);
    if (hint_x > note_end + MARGIN)
        canvas.text(hint_x, top + 11, hint, Theme::FAINT, Gfx::SMALL);
}
