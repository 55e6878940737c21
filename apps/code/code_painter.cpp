#include "apps/code/code_painter.h"

#include <fmt/core.h>

#include "lib/base/utf8.h"
#include "lib/ui/editing/draw_tokens.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color EDITOR_BG = 0xFF181922, GUTTER_BG = 0xFF15161E;
constexpr Color CURRENT_LINE = 0x0DFFFFFF, ERROR_LINE = 0x30FF5370;
constexpr Color BRACKET_MATCH = 0x38FFFFFF, FOUND = 0x40FFC145, THUMB = 0x50FFFFFF;
constexpr int NUMBER_MARGIN = 14;
constexpr int THUMB_W = 5, THUMB_MARGIN = 4, MIN_THUMB_H = 24;
constexpr int STATUS_INDENT = 60, STATUS_GAP = 12, OUTPUT_TOP_PAD = 8, OUTPUT_BOTTOM_PAD = 6;
constexpr std::string_view PLACEHOLDER = "Output of the program appears here.";

} // namespace

CodePainter::CodePainter(Canvas& canvas, const CodeWorkspace& workspace, bool cursor_lit)
    : canvas_(canvas),
      workspace_(workspace),
      buffer_(workspace.buffer()),
      layout_(workspace.layout()),
      search_(workspace.prompt.query()),
      cursor_lit_(cursor_lit) {
    if (!buffer_.has_selection())
        brackets_ = matching_brackets(buffer_.lines(), buffer_.cursor());
}

void CodePainter::draw_editor() const {
    const auto clip = canvas_.clipped(layout_.editor());
    canvas_.fill(layout_.gutter(), GUTTER_BG);
    canvas_.fill(layout_.text_band(), EDITOR_BG);
    for (int index = layout_.scroll.line; layout_.shows_line(index) && index < buffer_.line_count(); ++index)
        if (layout_.line_band(index).intersects(canvas_.clip_rect()))
            draw_line(index);
    draw_scrollbar();
}

void CodePainter::draw_cursor_line() const {
    const auto clip = canvas_.clipped(layout_.line_band(buffer_.cursor().line));
    draw_editor();
}

void CodePainter::draw_line(int index) const {
    const Rect band = layout_.line_band(index);
    const bool has_cursor = index == buffer_.cursor().line;
    // Each line keeps to its band, so that it can be drawn again alone.
    const auto line_clip = canvas_.clipped(band);
    if (index == workspace_.document.error_line())
        canvas_.fill(band, ERROR_LINE);
    else if (has_cursor && !buffer_.has_selection())
        canvas_.fill(layout_.text_band(), CURRENT_LINE);
    draw_line_number(index);

    const auto text_clip = canvas_.clipped(layout_.text_band());
    draw_marks(index);
    // A view scrolled sideways shows no half letters beside the gutter, and marks each line that goes on to the left.
    const Rect pad = layout_.text_band().left_strip(CodeLayout::TEXT_PAD);
    const bool scrolled = layout_.scroll.column > 0;
    if (scrolled && !buffer_.line(index).empty()) {
        const auto pad_clip = canvas_.clipped(pad);
        canvas_.text(pad.left(), band.top(), UI::ELLIPSIS, Theme::FAINT, Gfx::MONO);
    }
    {
        const auto code_clip = canvas_.clipped(scrolled ? layout_.text_band().inset(pad.width(), 0, 0, 0) : band);
        draw_tokens(canvas_, {layout_.column_x(0), band.top()}, workspace_.document.tokens(index));
    }
    if (has_cursor && cursor_lit_)
        canvas_.fill(layout_.column_x(buffer_.cursor().column) - 1, band.top() + 1, 2, band.height() - 2, Theme::BLUE);
}

void CodePainter::draw_line_number(int index) const {
    Color color = index == buffer_.cursor().line ? Theme::DIM : Theme::FAINT;
    if (index == workspace_.document.error_line())
        color = CodeWorkspace::ERROR;
    const std::string number = std::to_string(index + 1);
    const int x = layout_.gutter().right() - NUMBER_MARGIN - count_of(number) * layout_.char_w;
    canvas_.text(x, layout_.line_band(index).top(), number, color, Gfx::MONO);
}

void CodePainter::draw_marks(int index) const {
    mark_columns(index, buffer_.selected_columns(index), Theme::SELECTION);
    for (const ColumnSpan match : search_.matches_in(buffer_.line(index)))
        mark_columns(index, match, FOUND);
    if (!brackets_)
        return;
    for (const auto [line, column] : {brackets_->bracket, brackets_->partner})
        if (line == index)
            mark_columns(index, {column, column + 1}, BRACKET_MATCH);
}

void CodePainter::mark_columns(int index, ColumnSpan columns, Color color) const {
    const Rect band = layout_.line_band(index);
    canvas_.fill(
        Rect::between(layout_.column_x(columns.first), band.top(), layout_.column_x(columns.last), band.bottom()),
        color);
}

void CodePainter::draw_scrollbar() const {
    if (layout_.max_scroll() == 0)
        return;
    const Rect track = layout_.editor().inset(THUMB_MARGIN).right_strip(THUMB_W);
    const int total = buffer_.line_count() + CodeLayout::SPARE_LINES;
    const int thumb = std::max(track.height() * layout_.visible_lines() / total, MIN_THUMB_H);
    const int64_t offset = floor_div(int64_t{track.height() - thumb} * layout_.scroll.line, layout_.max_scroll());
    canvas_.rrect(track.top_strip(thumb).moved(0, saturate<int>(offset)), THUMB_W / 2, THUMB);
}

void CodePainter::draw_output() const {
    const Rect pane = layout_.output();
    if (pane.empty())
        return;
    draw_output_header(pane.top_strip(CodeLayout::OUTPUT_HEADER_H));

    const Rect body = pane.inset(0, CodeLayout::OUTPUT_HEADER_H, 0, 0);
    canvas_.fill(body, Theme::FIELD);
    const auto clip = canvas_.clipped(body.inset(0, 0, 0, OUTPUT_BOTTOM_PAD));
    const Point start = body.origin().moved(CodeLayout::MARGIN, OUTPUT_TOP_PAD);
    const WrappedRows& lines = workspace_.output.lines();
    if (lines.size() == 0)
        canvas_.text(start, PLACEHOLDER, Theme::FAINT, Gfx::MONO);

    const int first = workspace_.output.first_shown(layout_.output_rows());
    for (int row = 0; row < layout_.output_rows() && first + row < lines.size(); ++row) {
        const auto& [text, color] = lines[first + row];
        canvas_.text(start.moved(0, row * CodeLayout::LINE_H), text, color, Gfx::MONO);
    }
}

void CodePainter::draw_output_header(Rect header) const {
    canvas_.fill(header, Theme::PANEL);
    canvas_.fill(header.top_strip(1), Theme::BORDER);

    const Point label = header.origin().moved(CodeLayout::MARGIN, OUTPUT_TOP_PAD);
    const Point status = label.moved(STATUS_INDENT, 0);
    const std::string position = cursor_position_text();
    const int position_x = header.right() - CodeLayout::MARGIN - Canvas::text_w(position, Gfx::SMALL);
    canvas_.text(label, "OUTPUT", Theme::DIM, Gfx::SMALL);
    UI::text_fit(canvas_, status, workspace_.status, position_x - STATUS_GAP - status.x, Theme::FAINT, Gfx::SMALL);
    canvas_.text(position_x, label.y, position, Theme::DIM, Gfx::SMALL);
}

std::string CodePainter::cursor_position_text() const {
    const auto [line, column] = buffer_.cursor();
    const std::string position = fmt::format("Ln {}, Col {}", line + 1, column + 1);
    if (!buffer_.has_selection())
        return position;
    return fmt::format("{} selected   {}", Utf8::length(buffer_.selected_text()), position);
}
