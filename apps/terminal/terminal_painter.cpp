#include "apps/terminal/terminal_painter.h"

#include <fmt/core.h>

#include "lib/base/utf8.h"
#include "lib/desktop/window.h"
#include "lib/ui/ui.h"

namespace TerminalPainter {
namespace {

constexpr int CELL_H = 18, PAD_X = 12, PAD_Y = 8;
constexpr int MIN_COLUMNS = 10, SCROLLBAR_ROOM = 10;
constexpr Color BACKGROUND = 0xFF101118;
constexpr Color FAINT_CURSOR = Gfx::alpha(Theme::TEXT, 0x30);

Point row_start(const TerminalScreen& screen, int row) {
    return {PAD_X, PAD_Y + (row - screen.first_row()) * CELL_H};
}

void draw_cursor(Canvas& canvas, Point cell, Cursor cursor) {
    const Rect box = Rect::at(cell.x, cell.y + 2, UI::mono_w(), CELL_H - 3);
    if (cursor == Cursor::OUTLINE)
        canvas.rrect_line(box, 1, Theme::FAINT);
    else
        canvas.fill(box.left_strip(2), cursor == Cursor::BRIGHT ? Theme::TEXT : FAINT_CURSOR);
}

// The part of the prompt's row that is in view: a line too long for the row scrolls sideways to keep the cursor in it.
struct PromptRow {
    Point start;
    std::string_view prompt, input;
    int cursor_column;
};

PromptRow prompt_row(const TerminalScreen& screen, std::string_view prompt, const TextField& input) {
    const int cursor_column = Utf8::length(prompt) + input.cursor();
    const int hidden = std::max(cursor_column - screen.columns() + 1, 0);
    const std::string_view shown_prompt = Utf8::from(prompt, hidden);
    return {row_start(screen, screen.lines().size()), shown_prompt,
            Utf8::slice(input.text(), std::max(hidden - Utf8::length(prompt), 0),
                        screen.columns() - Utf8::length(shown_prompt)),
            cursor_column - hidden};
}

int last_row_in_view(const TerminalScreen& screen) {
    return std::min(screen.first_row() + screen.rows(), screen.lines().size());
}

// Where rows are drawn: clear of the scroll bar while it shows, so that a row wrapped at a wider window is cut before
// the bar rather than run under it.
Rect rows_room(Size client, const TerminalScreen& screen) {
    const bool bar = screen.lines().size() + 1 > screen.rows();
    return Rect::of(client).inset(0, 0, bar ? SCROLLBAR_ROOM : 0, 0);
}

// The bar runs down the window's right edge and ends above the grip in its corner.
Rect scrollbar_room(Size client) {
    return Rect::between(0, 0, client.width, Window::grip_mark_in(client).top());
}

} // namespace

std::vector<App::LayoutBox> boxes(Size client, const TerminalScreen& screen, std::string_view prompt,
                                  const TextField& input) {
    using Cut = App::LayoutBox::Cut;
    const Rect room = rows_room(client, screen);
    std::vector<App::LayoutBox> boxes;
    const auto add = [&](std::string name, Point corner, std::string_view text, Cut cut) {
        if (!text.empty())
            boxes.push_back({.kind = App::LayoutBox::Kind::TEXT,
                             .name = std::move(name),
                             .rect = Rect::at(corner, {Canvas::text_w(text, Gfx::MONO), CELL_H}).intersection(room),
                             .text = std::string(text),
                             .font = Gfx::MONO,
                             .cut = cut});
    };
    // A row keeps the width it was wrapped at, and the window's edge cuts it once the window is narrower.
    for (int row = screen.first_row(); row < last_row_in_view(screen); ++row)
        add(fmt::format("row {}", row), row_start(screen, row), screen.lines()[row].text, Cut::CLIPPED);
    if (screen.prompt_shown()) {
        const PromptRow shown = prompt_row(screen, prompt, input);
        add("prompt", shown.start, shown.prompt, Cut::NEVER);
        add("input", shown.start.moved(Canvas::text_w(shown.prompt, Gfx::MONO), 0), shown.input, Cut::NEVER);
    }
    // The bar shows only while there is output to scroll back to.
    if (LayoutBox bar = UI::scrollbar_box("scrollbar", scrollbar_room(client), screen.first_row(), screen.rows(),
                                          static_cast<int>(screen.lines().size()) + 1);
        !bar.rect.empty())
        boxes.push_back(std::move(bar));
    return boxes;
}

Size grid_of(Size client) {
    return {std::max((client.width - 2 * PAD_X) / UI::mono_w(), MIN_COLUMNS),
            std::max((client.height - 2 * PAD_Y) / CELL_H, 1)};
}

void draw_lines(Canvas& canvas, const TerminalScreen& screen) {
    const WrappedRows& lines = screen.lines();
    const int first = screen.first_row();
    canvas.clear(BACKGROUND);
    {
        const auto clip = canvas.clipped(rows_room(canvas.size(), screen));
        for (int row = first; row < last_row_in_view(screen); ++row)
            canvas.text(row_start(screen, row), lines[row].text, lines[row].color, Gfx::MONO);
    }
    UI::scrollbar(canvas, scrollbar_room(canvas.size()), first, screen.rows(), lines.size() + 1);
}

void draw_prompt(Canvas& canvas, const TerminalScreen& screen, std::string_view prompt, const TextField& input,
                 Cursor cursor) {
    if (!screen.prompt_shown())
        return;
    const PromptRow shown = prompt_row(screen, prompt, input);
    canvas.fill(0, shown.start.y, canvas.w() - SCROLLBAR_ROOM, CELL_H, BACKGROUND);
    const int input_x = canvas.text(shown.start, shown.prompt, Theme::accent(), Gfx::MONO);
    canvas.text(input_x, shown.start.y, shown.input, Theme::TEXT, Gfx::MONO);
    draw_cursor(canvas, shown.start.moved(shown.cursor_column * UI::mono_w(), 0), cursor);
}

} // namespace TerminalPainter
