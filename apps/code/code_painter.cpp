/*
 * Draws the editor and the output pane, and lists their texts with boxes, fonts and colours. Line
 * numbers and the pane's texts are drawn from the same descriptions that the lists hold, so both
 * agree; code is drawn from coloured tokens instead. Layout, search and matching brackets are
 * worked out when a painter is made, so a painter serves one state of the workspace and is stale
 * after an edit or a scroll.
 */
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

std::string cursor_position_text(const TextBuffer& buffer, bool with_selection) {
    const auto [line, column] = buffer.cursor();
    const std::string position = fmt::format("Ln {}, Col {}", line + 1, column + 1);
    if (!with_selection || !buffer.has_selection())
        return position;
    return fmt::format("{} selected   {}", Utf8::length(buffer.selected_text()), position);
}

Color number_color(const CodeWorkspace& workspace, int index) {
    // The error colour wins when the cursor stands on the same line.
    if (index == workspace.document.error_line())
        return CodeWorkspace::ERROR;
    return index == workspace.buffer().cursor().line ? Theme::DIM : Theme::FAINT;
}

CodeText line_number(const CodeWorkspace& workspace, const CodeLayout& layout, int index) {
    std::string number = std::to_string(index + 1);
    const int width = count_of(number) * layout.char_w;
    // Right-aligned, so that units stand under units: with a char_w of 8, the number 120 is 24
    // wide and starts 14 + 24 = 38 pixels left of the gutter's right edge.
    const Rect box = Rect::at(layout.gutter().right() - NUMBER_MARGIN - width, layout.line_band(index).top(), width,
                              Canvas::font_h(Gfx::MONO));
    return {fmt::format("line number {}", index + 1), box, std::move(number), Gfx::MONO,
            number_color(workspace, index)};
}

CodeText small_text(std::string name, Point place, std::string text, Color color) {
    const Rect box = Rect::at(place, {Canvas::text_w(text, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)});
    return {std::move(name), box, std::move(text), Gfx::SMALL, color};
}

} // namespace

std::vector<CodeText> CodePainter::editor_texts(const CodeWorkspace& workspace) {
    const CodeLayout layout = workspace.layout();
    const TextBuffer& buffer = workspace.buffer();
    std::vector<CodeText> texts;
    if (layout.editor().empty())
        return texts;
    // Both bounds are needed, because the view can scroll a few lines past the end of the text.
    for (int index = layout.scroll.line; layout.shows_line(index) && index < buffer.line_count(); ++index) {
        texts.push_back(line_number(workspace, layout, index));
        std::string code(Utf8::from(buffer.line(index), layout.scroll.column));
        // A line that is empty, or ends left of the scrolled view, is listed with its number
        // alone.
        if (code.empty())
            continue;
        const Rect band = layout.line_band(index);
        const int left = layout.column_x(layout.scroll.column);
        // The box reaches to the edge of the text band whatever the length of the code, and
        // clipped says that the text may run beyond it.
        texts.push_back({.name = fmt::format("line {}", index + 1),
                         .box = Rect::between(left, band.top(), layout.text_band().right(), band.bottom()),
                         .text = std::move(code),
                         .font = Gfx::MONO,
                         .color = Theme::TEXT,
                         .clipped = true});
    }
    return texts;
}

std::vector<CodeText> CodePainter::output_texts(const CodeWorkspace& workspace) {
    const CodeLayout layout = workspace.layout();
    const Rect pane = layout.output();
    if (pane.empty())
        return {};
    const Rect header = pane.top_strip(CodeLayout::OUTPUT_HEADER_H);
    const Point label = header.origin().moved(CodeLayout::MARGIN, OUTPUT_TOP_PAD);
    const Point status = label.moved(STATUS_INDENT, 0);
    std::vector<CodeText> texts{small_text("output label", label, "OUTPUT", Theme::DIM)};
    // In a narrow pane the count of selected characters gives way, so that the position keeps clear of the label.
    const auto position_at = [&](const std::string& text) {
        return header.right() - CodeLayout::MARGIN - Canvas::text_w(text, Gfx::SMALL);
    };
    std::string position = cursor_position_text(workspace.buffer(), true);
    if (position_at(position) < texts.front().box.right() + STATUS_GAP)
        position = cursor_position_text(workspace.buffer(), false);
    // Fixed before the status is shortened, which gets the room left of the position, and before
    // the string itself is moved into the list.
    const int position_x = position_at(position);
    const std::string shown_status = UI::ellipsis(workspace.status, position_x - STATUS_GAP - status.x, Gfx::SMALL);
    // A status cut down to a bare ellipsis tells nothing, so it is left out.
    if (!shown_status.empty() && shown_status != UI::ELLIPSIS)
        texts.push_back(small_text("output status", status, shown_status, Theme::FAINT));
    texts.push_back(small_text("position", {position_x, label.y}, std::move(position), Theme::DIM));

    const Rect body = pane.inset(0, CodeLayout::OUTPUT_HEADER_H, 0, 0);
    const Point start = body.origin().moved(CodeLayout::MARGIN, layout.output_top_pad());
    const WrappedRows& lines = workspace.output.lines();
    // Rows are placed by their number in the pane, not in the whole output: row 2 lies 36 pixels
    // below the start, whichever line it shows.
    const auto mono = [&](std::string name, int row, std::string text, Color color) {
        const Rect box = Rect::at(start.moved(0, row * CodeLayout::LINE_H),
                                  {Canvas::text_w(text, Gfx::MONO), Canvas::font_h(Gfx::MONO)});
        texts.push_back({std::move(name), box, std::move(text), Gfx::MONO, color});
    };
    if (lines.size() == 0 && layout.output_rows() > 0)
        mono("placeholder", 0, UI::ellipsis(PLACEHOLDER, body.width() - 2 * CodeLayout::MARGIN, Gfx::MONO),
             Theme::FAINT);
    const int first = workspace.output.first_shown(layout.output_rows());
    // Stops at the pane's last row or the last line of output, whichever comes first; a pane
    // without rows shows none.
    for (int row = 0; row < layout.output_rows() && first + row < lines.size(); ++row) {
        const auto& [text, color] = lines[first + row];
        mono(fmt::format("output line {}", row), row, std::string(text), color);
    }
    return texts;
}

CodePainter::CodePainter(Canvas& canvas, const CodeWorkspace& workspace, bool cursor_lit)
    : canvas_(canvas),
      workspace_(workspace),
      buffer_(workspace.buffer()),
      layout_(workspace.layout()),
      search_(workspace.prompt.query()),
      cursor_lit_(cursor_lit) {
    // A selection hides the bracket marks, so the match is not even looked for then.
    if (!buffer_.has_selection())
        brackets_ = matching_brackets(buffer_.lines(), buffer_.cursor());
}

void CodePainter::draw_editor() const {
    if (layout_.editor().empty())
        return;
    const auto clip = canvas_.clipped(layout_.editor());
    canvas_.fill(layout_.gutter(), GUTTER_BG);
    canvas_.fill(layout_.text_band(), EDITOR_BG);
    // Lines outside the canvas's current clip are skipped, which is what makes the redraw of a
    // single line cheap.
    for (int index = layout_.scroll.line; layout_.shows_line(index) && index < buffer_.line_count(); ++index)
        if (layout_.line_band(index).intersects(canvas_.clip_rect()))
            draw_line(index);
    draw_scrollbar();
}

// Repaints the cursor's line by running the whole editor drawing under a clip of that band.
// Backgrounds are painted again too, so a cursor that has gone dark is wiped away. If the line is
// scrolled out of view, the clips leave nothing to paint.
void CodePainter::draw_cursor_line() const {
    const auto clip = canvas_.clipped(layout_.line_band(buffer_.cursor().line));
    draw_editor();
}

// Paints from back to front: the line's tint, its number, the marks, the code, and the cursor on
// top. Marks drawn after the code would lie over the letters.
void CodePainter::draw_line(int index) const {
    const Rect band = layout_.line_band(index);
    const bool has_cursor = index == buffer_.cursor().line;
    // Each line keeps to its band, so that it can be drawn again alone.
    const auto line_clip = canvas_.clipped(band);
    // An error tints the whole band with the gutter, and replaces the tint of the cursor's line,
    // which covers the text alone.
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
        // The inner braces end this clip before the cursor is drawn. In a scrolled view a cursor
        // at the first shown column begins one pixel inside the pad, and would lose that pixel
        // under this clip.
        const auto code_clip = canvas_.clipped(scrolled ? layout_.text_band().inset(pad.width(), 0, 0, 0) : band);
        // Tokens start at column 0 even in a scrolled view: with 10 columns scrolled off and a
        // char_w of 8, drawing begins 80 pixels further left, and the clip hides what is out of
        // view.
        draw_tokens(canvas_, {layout_.column_x(0), band.top()}, workspace_.document.tokens(index));
    }
    if (has_cursor && cursor_lit_)
        canvas_.fill(layout_.column_x(buffer_.cursor().column) - 1, band.top() + 1, 2, band.height() - 2, Theme::BLUE);
}

void CodePainter::draw_line_number(int index) const {
    draw_texts(canvas_, {line_number(workspace_, layout_, index)});
}

void CodePainter::draw_marks(int index) const {
    mark_columns(index, buffer_.selected_columns(index), Theme::SELECTION);
    for (const ColumnSpan match : search_.matches_in(buffer_.line(index)))
        mark_columns(index, match, FOUND);
    if (!brackets_)
        return;
    // The two brackets can lie on different lines, so each is marked when its own line is drawn.
    for (const auto [line, column] : {brackets_->bracket, brackets_->partner})
        if (line == index)
            mark_columns(index, {column, column + 1}, BRACKET_MATCH);
}

// The span's last column is not part of it: {4, 7} with a char_w of 8 fills 24 pixels, and a span
// with equal ends has no width.
void CodePainter::mark_columns(int index, ColumnSpan columns, Color color) const {
    const Rect band = layout_.line_band(index);
    canvas_.fill(
        Rect::between(layout_.column_x(columns.first), band.top(), layout_.column_x(columns.last), band.bottom()),
        color);
}

void CodePainter::draw_scrollbar() const {
    // Text that fits needs no scrollbar, and returning here also keeps the division by
    // max_scroll() below from dividing by zero.
    if (layout_.max_scroll() == 0)
        return;
    const Rect track = layout_.editor().inset(THUMB_MARGIN).right_strip(THUMB_W);
    const int total = buffer_.line_count() + CodeLayout::SPARE_LINES;
    // An editor 368 high shows 20 lines and has a track of 360. With 97 lines the total is 100, so
    // the thumb is 72 high, and a scroll of 40 out of 80 puts it 288 * 40 / 80 = 144 down. The
    // minimum keeps it visible in a very long text.
    const int thumb = std::max(track.height() * layout_.visible_lines() / total, MIN_THUMB_H);
    // Multiplied in 64 bits, since the free height times a large scroll line can exceed an int.
    const int64_t offset = floor_div(int64_t{track.height() - thumb} * layout_.scroll.line, layout_.max_scroll());
    canvas_.rrect(track.top_strip(thumb).moved(0, saturate<int>(offset)), THUMB_W / 2, THUMB);
}

void CodePainter::draw_output() const {
    const Rect pane = layout_.output();
    if (pane.empty())
        return;
    const Rect header = pane.top_strip(CodeLayout::OUTPUT_HEADER_H);
    canvas_.fill(header, Theme::PANEL);
    canvas_.fill(header.top_strip(1), Theme::BORDER);
    const Rect body = pane.inset(0, CodeLayout::OUTPUT_HEADER_H, 0, 0);
    canvas_.fill(body, Theme::FIELD);
    // Keeps the rows off the pane's lower edge, except in a pane open over the editor of a low
    // window, where the layout spares that gap.
    const auto clip = canvas_.clipped(pane.inset(0, 0, 0, layout_.output_bottom_pad() ? OUTPUT_BOTTOM_PAD : 0));
    draw_texts(canvas_, output_texts(workspace_));
}
