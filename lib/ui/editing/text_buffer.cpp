/*
 * Turns keys and commands of an editor into changes of `lines_`, the cursor and the undo history.
 * An edit first calls `remember`, which goes on with the running undo step or opens a new one from
 * the lines as they still are. Text then goes through `replace`, which splices the lines and
 * answers where the new text ends, but leaves placing the cursor to its caller. Comments and
 * indentation set line after line instead, since `replace` would drop the selection. Undoing and
 * redoing end in `restore`, which ends the run of edits.
 */
#include "lib/ui/editing/text_buffer.h"

#include <algorithm>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/ui/editing/code_style.h"

using namespace CodeStyle;

void TextBuffer::insert(std::string_view text) {
    // Typing "ab cd" makes three steps, "ab", the space and "cd", because a change of kind opens a
    // new one.
    remember(text == " " || Text::contains(text, "\n") ? Edit::SPACE : Edit::TYPE);
    set_cursor(replace(selection_range(), text));
}

void TextBuffer::erase_selection() {
    remember(Edit::CUT);
    set_cursor(replace(selection_range(), ""));
}

void TextBuffer::backspace() {
    if (has_selection())
        return erase_selection();
    // Leaves before `remember`, so that a press at the start of the text opens no step and keeps
    // what can be redone.
    if (cursor_ == TextPosition{})
        return;
    remember(Edit::ERASE);
    TextRange range{cursor_, cursor_};
    if (cursor_.column == 0)
        range.first = {cursor_.line - 1, Utf8::length(line(cursor_.line - 1))};
    else
        range.first.column -= cursor_.column >= INDENT_WIDTH && is_blank(before_cursor()) ? INDENT_WIDTH : 1;
    // With the cursor between "(" and ")", the range grows by one column to the right and takes
    // both.
    if (in_empty_pair())
        ++range.last.column;
    set_cursor(replace(range, ""));
}

void TextBuffer::delete_forward() {
    if (has_selection())
        return erase_selection();
    remember(Edit::DELETE);
    const bool joins_lines = after_cursor().empty() && cursor_.line < line_count() - 1;
    const auto next = joins_lines ? TextPosition{cursor_.line + 1, 0} : TextPosition{cursor_.line, cursor_.column + 1};
    cursor_ = replace({cursor_, next}, "");
}

void TextBuffer::tab() {
    // Without a selection, the spaces fill up to the next multiple of the width: if that were 4,
    // column 6 would get two.
    if (has_selection())
        shift_lines(Edit::INDENT);
    else
        insert(INDENT.substr(cursor_.column % INDENT_WIDTH));
}

void TextBuffer::outdent() {
    shift_lines(Edit::OUTDENT);
}

void TextBuffer::type(std::string_view character) {
    if (character.size() != 1)
        return insert(character);
    const char typed = character.front();
    const std::optional<char> closer = closer_for(typed);
    if (closer && has_selection())
        return wrap_selection(typed, *closer);
    if (after_cursor().starts_with(typed) && (is_one_of(typed, CLOSING_BRACKETS) || is_one_of(typed, QUOTES)))
        return move_right();

    // Decided before the insertion, because both views point into the line that `insert` replaces.
    const bool pairs = closer && pairs_between(before_cursor(), typed, after_cursor());
    insert(character);
    // Needs no `remember` of its own, so one undo takes back both characters. The answer of
    // `replace` is ignored, which leaves the cursor between them.
    if (pairs)
        replace({cursor_, cursor_}, {&*closer, 1});
}

void TextBuffer::dedent_closer() {
    const int indent = indentation(current_line());
    if (indent < INDENT_WIDTH || !after_cursor().empty() || !is_lone_closer(current_line()))
        return;
    // The line moves if the nearest line above that isn't blank is level with it or up to one
    // level less deep. With a width of 4, a closer at 8 moves below an indentation of 4 to 8, but
    // stays below 0 or 12.
    const int above = previous_indentation();
    if (above < indent - INDENT_WIDTH || above > indent)
        return;
    remember(Edit::TYPE); // Joins the character just typed; stepping over a brace has opened no step.
    replace({{cursor_.line, 0}, {cursor_.line, INDENT_WIDTH}}, "");
    set_cursor({cursor_.line, cursor_.column - INDENT_WIDTH});
}

void TextBuffer::newline() {
    const std::string_view before = before_cursor();
    insert("\n" + std::string(indentation(before) + (opens_block(before) ? INDENT_WIDTH : 0), ' '));
}

void TextBuffer::toggle_comment() {
    const LineSpan span = selected_lines();
    remember(Edit::COMMENT);
    // Lines are uncommented if those that aren't blank all start with "#"; a mix gets one more "#
    // " throughout, so that a second toggle restores it.
    const bool commented = all_commented(span);
    for (int index = span.first; index <= span.last; ++index) {
        if (is_blank(line(index)))
            continue;
        std::string text = line(index);
        const int indent = indentation(text);
        if (!commented)
            text.insert(indent, "# ");
        else if (text[indent] == '#')
            text.erase(indent, text[indent + 1] == ' ' ? 2 : 1);
        lines_.set(index, std::move(text));
    }
    set_cursor(cursor_);
    // The anchor may now lie beyond the end of a line that got shorter.
    if (anchor_)
        anchor_ = clamped(*anchor_);
    ++version_;
}

// Every edit calls this before it changes a line.
void TextBuffer::remember(Edit kind) {
    // After `restore` there is no last edit, so this is false and the next edit opens a step.
    const bool continues_run = last_edit_ == kind && kind != Edit::CUT && !moved_ && !has_selection();
    if (!continues_run)
        history_.open_step(lines_, cursor_);
    last_edit_ = kind;
    moved_ = false;
}

void TextBuffer::restore(std::optional<TextPosition> cursor) {
    // Undoing has closed the open step; an edit that went on with the old run would be missing
    // from the history.
    last_edit_.reset();
    if (!cursor)
        return;
    move_to(*cursor);
    ++version_;
}

// Drops the selection and answers where the new text ends.
TextPosition TextBuffer::replace(TextRange range, std::string_view text) {
    // Replacing columns 1 to 3 of "abcd" with "x\ny" makes the head "ax\ny", the end column 1 and
    // the new lines "ax" and "yd". The end column must be measured before the rest of the last
    // line is appended. Without a line feed, `rfind` gives npos, and adding 1 wraps to 0, so the
    // whole head counts.
    std::string head = std::string(Utf8::first(line(range.first.line), range.first.column)).append(text);
    const int end_column = Utf8::length(std::string_view(head).substr(head.rfind('\n') + 1));
    const TextLines replacement(head.append(Utf8::from(line(range.last.line), range.last.column)));
    lines_.splice(range.first.line, range.last.line - range.first.line + 1, replacement);
    deselect();
    ++version_;
    return clamped({range.first.line + replacement.size() - 1, end_column});
}

void TextBuffer::shift_lines(Edit kind) {
    const LineSpan span = selected_lines();
    remember(kind);
    for (int index = span.first; index <= span.last; ++index) {
        // Refers to the string that `set` replaces below, so it must not be read after that.
        const std::string& text = line(index);
        const int moved = kind == Edit::INDENT ? INDENT_WIDTH : -std::min(indentation(text), INDENT_WIDTH);
        if (moved == 0 || text.empty())
            continue;
        lines_.set(index, moved > 0 ? std::string(INDENT) + text : text.substr(-moved));

        // Keeps a position on the same character. Outdenting a line with two leading spaces at a
        // width of 4 moves it by -2, and a cursor at column 1 stops at 0.
        const auto follow = [&](TextPosition& position) {
            if (position.line == index)
                position.column = std::max(position.column + moved, 0);
        };
        follow(cursor_);
        if (anchor_)
            follow(*anchor_);
    }
    set_cursor(cursor_);
    ++version_;
}

void TextBuffer::wrap_selection(char opener, char closer) {
    // Taken before `insert` drops the selection. Wrapping columns 2 to 5 in brackets leaves the
    // cursor at 7 and selects 3 to 6, the same text again.
    const TextPosition first = selection_range().first;
    insert(opener + selected_text() + closer);
    select({first.line, first.column + 1}, {cursor_.line, cursor_.column - 1});
}

bool TextBuffer::in_empty_pair() const {
    const std::string_view before = before_cursor();
    const std::string_view after = after_cursor();
    // An opener without a closer gives an empty optional, which equals no character.
    return !before.empty() && !after.empty() && closer_for(before.back()) == after.front();
}

bool TextBuffer::all_commented(LineSpan span) const {
    for (int index = span.first; index <= span.last; ++index)
        if (const std::string_view body = Text::lstrip(line(index)); !body.empty() && !body.starts_with('#'))
            return false;
    return true;
}

int TextBuffer::previous_indentation() const {
    for (int index = cursor_.line - 1; index >= 0; --index)
        if (!is_blank(line(index)))
            return indentation(line(index));
    return 0;
}
