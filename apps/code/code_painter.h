#pragma once

#include "apps/code/code_text.h"
#include "apps/code/code_workspace.h"
#include "lib/gfx/canvas.h"
#include "lib/ui/editing/bracket_pair.h"

// Draws a code window's editor and output pane, once.
class CodePainter {
public:
    CodePainter(Canvas& canvas, const CodeWorkspace& workspace, bool cursor_lit);

    void draw_editor() const;
    // All that a blink changes.
    void draw_cursor_line() const;
    void draw_output() const;

    // The texts of the lines in view: each number, and each line's code from the first column shown, cut by the edge.
    static std::vector<CodeText> editor_texts(const CodeWorkspace& workspace);
    // The pane's header and its lines, or the placeholder, as drawn.
    static std::vector<CodeText> output_texts(const CodeWorkspace& workspace);

private:
    void draw_line(int index) const;
    void draw_line_number(int index) const;
    void draw_marks(int index) const;
    void mark_columns(int index, ColumnSpan columns, Color color) const;
    void draw_scrollbar() const;

    Canvas& canvas_;
    const CodeWorkspace& workspace_;
    const TextBuffer& buffer_;
    CodeLayout layout_;
    TextSearch search_;
    std::optional<BracketPair> brackets_;
    bool cursor_lit_;
};
