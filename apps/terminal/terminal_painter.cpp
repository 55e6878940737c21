#include "apps/terminal/terminal_painter.h"

#include "lib/base/utf8.h"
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

} // namespace

Size grid_of(Size client) {
    return {std::max((client.width - 2 * PAD_X) / UI::mono_w(), MIN_COLUMNS),
            std::max((client.height - 2 * PAD_Y) / CELL_H, 1)};
}

Rect rows_area(Size grid) {
    return Rect::at(PAD_X, PAD_Y, grid.width * UI::mono_w(), grid.height * CELL_H);
}

void draw_lines(Canvas& canvas, const TerminalScreen& screen) {
    const WrappedRows& lines = screen.lines();
    const int first = screen.first_row();
    canvas.clear(BACKGROUND);
    for (int row = first; row < std::min(first + screen.rows(), lines.size()); ++row)
        canvas.text(row_start(screen, row), lines[row].text, lines[row].color, Gfx::MONO);
    UI::scrollbar(canvas, canvas.bounds(), first, screen.rows(), lines.size() + 1);
}

void draw_prompt(Canvas& canvas, const TerminalScreen& screen, std::string_view prompt, const TextField& input,
                 Cursor cursor) {
    if (!screen.prompt_shown())
        return;
    const Point start = row_start(screen, screen.lines().size());
    canvas.fill(0, start.y, canvas.w() - SCROLLBAR_ROOM, CELL_H, BACKGROUND);

    const int cursor_column = Utf8::length(prompt) + input.cursor();
    const int hidden = std::max(cursor_column - screen.columns() + 1, 0);
    const std::string_view shown_prompt = Utf8::from(prompt, hidden);
    const std::string_view shown_input = Utf8::slice(input.text(), std::max(hidden - Utf8::length(prompt), 0),
                                                     screen.columns() - Utf8::length(shown_prompt));
    const int input_x = canvas.text(start, shown_prompt, Theme::accent(), Gfx::MONO);
    canvas.text(input_x, start.y, shown_input, Theme::TEXT, Gfx::MONO);
    draw_cursor(canvas, start.moved((cursor_column - hidden) * UI::mono_w(), 0), cursor);
}

} // namespace TerminalPainter
