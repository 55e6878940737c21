/*
 * Works out the places of the editor and the output pane from the window's size, the editor's top,
 * the line count, the character width and the scroll position. The pane is placed first and the
 * editor gets what is left above it; the gutter, the text band and the visible counts follow from
 * the editor. Nothing is cached, so a changed input shows in the next call.
 */
#include "apps/code/code_layout.h"

#include <string>

namespace {

constexpr int TALL_WINDOW = 300;
constexpr int GUTTER_PAD = 28, MIN_DIGITS = 2;
constexpr int CONTEXT_COLUMNS = 4;
constexpr int OUTPUT_TOP_PAD = 8, OUTPUT_BOTTOM_PAD = 4, SPARED_PAD = 2, MIN_OUTPUT_COLUMNS = 20;

int output_h(int height) {
    // A height of 400 gives min(168, 160) = 160, from 420 on it stays at 168, and 299 drops to 84.
    return height >= TALL_WINDOW ? std::min(CodeLayout::OUTPUT_H, height * 2 / 5) : CodeLayout::SMALL_OUTPUT_H;
}

} // namespace

Rect CodeLayout::editor() const {
    return Rect::between(0, editor_top, size.width, output().top());
}

Rect CodeLayout::gutter() const {
    return editor().left_strip(std::max(count_of(std::to_string(line_count)), MIN_DIGITS) * char_w + GUTTER_PAD);
}

Rect CodeLayout::text_band() const {
    return editor().inset(gutter().width(), 0, 0, 0);
}

int CodeLayout::visible_lines() const {
    // Whole lines only, and at least one even when the pane covers the editor: scroll_showing()
    // needs that to keep its clamp's lower bound from passing the upper.
    return std::max((editor().height() - TEXT_PAD) / LINE_H, 1);
}

int CodeLayout::visible_columns() const {
    return std::max((text_band().width() - TEXT_PAD - MARGIN) / char_w, 1);
}

int CodeLayout::max_scroll() const {
    return std::max(line_count + SPARE_LINES - visible_lines(), 0);
}

Rect CodeLayout::line_band(int index) const {
    return Rect::at(0, editor_top + TEXT_PAD + (index - scroll.line) * LINE_H, size.width, LINE_H);
}

int CodeLayout::column_x(int column) const {
    return gutter().right() + TEXT_PAD + (column - scroll.column) * char_w;
}

TextPosition CodeLayout::position_at(Point point) const {
    // Half a character is added so that a click goes to the nearer gap: with a char_w of 8, 3
    // pixels into a character gives its left side and 4 its right. floor_div rounds down for
    // points above or left of the text too.
    return {std::clamp(floor_div(point.y - line_band(0).top(), LINE_H), 0, line_count - 1),
            std::max(floor_div(point.x - column_x(0) + char_w / 2, char_w), 0)};
}

TextPosition CodeLayout::scroll_showing(TextPosition position) const {
    TextPosition first = scroll;
    first.line = std::clamp(first.line, position.line - visible_lines() + 1, position.line);
    if (position.column < first.column)
        first.column = std::max(position.column - CONTEXT_COLUMNS, 0);
    if (position.column >= first.column + visible_columns())
        first.column = position.column - visible_columns() + CONTEXT_COLUMNS;
    return first;
}

Rect CodeLayout::output() const {
    if (!output_folds())
        return Rect::of(size).bottom_strip(output_h(size.height));
    // A folded pane whose header would leave the editor no whole line, as under a prompt, gives way to the editor.
    if (output_shown == Output::FOLDED && size.height - OUTPUT_HEADER_H - editor_top < TEXT_PAD + LINE_H)
        return Rect::at(0, size.height, size.width, 0);
    const int top = output_shown == Output::OPEN ? editor_top : size.height - OUTPUT_HEADER_H;
    // The inner min keeps the clamp's bounds in order when the window is lower than the editor's
    // top.
    return Rect::between(0, std::clamp(top, std::min(editor_top, size.height), size.height), size.width, size.height);
}

int CodeLayout::output_top_pad() const {
    return output_folds() && output_shown == Output::OPEN ? SPARED_PAD : OUTPUT_TOP_PAD;
}

int CodeLayout::output_bottom_pad() const {
    return output_folds() && output_shown == Output::OPEN ? 0 : OUTPUT_BOTTOM_PAD;
}

// The last line needs no gap below it: its glyphs end a pixel short of the next line's place.
int CodeLayout::output_rows() const {
    const int room = output().height() - OUTPUT_HEADER_H - output_top_pad() - output_bottom_pad();
    // The spared pixel counts as room here: 107 pixels hold six rows of 18 instead of five.
    return std::max((output_folds() ? room + 1 : room) / LINE_H, 0);
}

int CodeLayout::output_columns() const {
    return std::max((size.width - 2 * MARGIN) / char_w, MIN_OUTPUT_COLUMNS);
}
