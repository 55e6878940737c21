/*
 * Connects the window's events to the input field, the shell and its screen. Keys edit the field
 * or scroll, and Enter passes the text to the shell. Each tick lets the shell's jobs print first
 * and then asks for a redraw if the cursor or the screen has changed. draw() in turn repaints the
 * output only when it is stale, but the prompt's row each time.
 */
#include "apps/terminal/terminal.h"

#include "apps/terminal/completion.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

constexpr int ROWS_PER_WHEEL_STEP = 3;

} // namespace

void Terminal::opened() {
    // Must precede the first output: the grid starts as 1 by 1, and rows keep the width they were
    // wrapped at.
    resized(client_size());
    screen().puts_line(Velmar::files().read("motd"), Theme::DIM);
    screen().puts_line("Type help, or irb for a live Ruby prompt. Tab completes, ↑ recalls.", Theme::DIM);
}

// The canvas keeps its picture, so a blink costs one row.
void Terminal::draw(Canvas& canvas) {
    if (screen().take_stale())
        TerminalPainter::draw_lines(canvas, screen());
    TerminalPainter::draw_prompt(canvas, screen(), shell_.running() ? "" : shell_.prompt(), input_, cursor_);
}

std::vector<App::LayoutBox> Terminal::layout_boxes() const {
    std::vector<LayoutBox> boxes{{LayoutBox::Kind::BAND, "screen", client_rect()}};
    for (LayoutBox& box :
         TerminalPainter::boxes(client_size(), shell_.screen(), shell_.running() ? "" : shell_.prompt(), input_))
        boxes.push_back(std::move(box));
    return boxes;
}

// The rest is typed. Only output longer than the window has somewhere to scroll back to, and its bar shows then.
std::vector<App::Function> Terminal::functions() const {
    // The 1 is the prompt's row: with 24 rows in view, 23 lines still fit and 24 do not.
    if (shell_.screen().lines().size() + 1 <= shell_.screen().rows())
        return {};
    return {{"scroll back through the output", {"scrollbar"}, "pgup"}};
}

void Terminal::key(const KeyEvent& event) {
    blink_.restart();
    // A page is one row less than the view, so a row of the old view stays visible. Both page keys
    // return before show_newest(), which would undo the scrolling.
    if (event.key == Key::PAGE_UP)
        return screen().scroll_by(screen().rows() - 1);
    if (event.key == Key::PAGE_DOWN)
        return screen().scroll_by(1 - screen().rows());

    screen().show_newest();
    if (event.ctrl)
        control_key(event);
    else
        plain_key(event);
}

void Terminal::mouse(const MouseEvent& event) {
    // A positive count means older rows, so a wheel value of -1 goes back three rows and 1 comes
    // forward three.
    if (event.is_wheel())
        screen().scroll_by(-ROWS_PER_WHEEL_STEP * event.wheel);
}

void Terminal::tick() {
    shell_.tick();
    const TerminalPainter::Cursor cursor = cursor_now();
    // The exchange stands first so that cursor_ is updated even when the screen is stale.
    if (std::exchange(cursor_, cursor) != cursor || screen().is_stale())
        invalidate();
}

void Terminal::plain_key(const KeyEvent& event) {
    switch (event.key) {
    case Key::ENTER: return submit();
    case Key::UP: return input_.set_text(shell_.history().older(input_.text()));
    case Key::DOWN: return input_.set_text(shell_.history().newer(input_.text()));
    case Key::TAB: return complete();
    case Key::ESC: return input_.clear();
    default: input_.key(event);
    }
}

void Terminal::control_key(const KeyEvent& event) {
    switch (event.key) {
    case Key::C: interrupt(); break;
    case Key::L: screen().clear(); break;
    case Key::U: input_.clear(); break;
    // Passed to the field with its ctrl flag; combinations not listed here are dropped.
    case Key::V: input_.key(event); break;
    default: break;
    }
}

void Terminal::submit() {
    // A copy, since the next line empties the field.
    const std::string line = input_.text();
    input_.clear();
    shell_.submit(line);
}

void Terminal::interrupt() {
    // When a job takes the Ctrl+C, the half-typed input stays in the field. Lines typed ahead are
    // dropped in either case.
    if (shell_.interrupt())
        return;
    screen().puts_line(shell_.prompt() + input_.text() + "^C", Theme::DIM);
    input_.clear();
}

void Terminal::complete() {
    // The cursor counts characters, not bytes, so the cut is made by Utf8. Text after the cursor
    // plays no part in the completion and stays behind what is inserted.
    const std::string_view before = Utf8::first(input_.text(), input_.cursor());
    const Completion completion = shell_.in_irb() ? Completion::at_irb(before) : Completion::at_shell(before);
    input_.insert(completion.addition);
    if (!completion.choices.empty())
        screen().puts_line(Text::join(completion.choices, "  "), Theme::DIM);
}

TerminalPainter::Cursor Terminal::cursor_now() const {
    using enum TerminalPainter::Cursor;
    if (!has_focus())
        return OUTLINE;
    return blink_.is_lit() ? BRIGHT : FAINT;
}
