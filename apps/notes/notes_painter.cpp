/*
 * Draws the whole window from the state and the layout: the list on its panel, then the header and
 * the paper. List rows show the text in the store, while the paper shows the buffer, so the two
 * can differ until the next save. mark_rect() works out where draw_item() puts a mark, from the
 * same constants and the same clip.
 */
#include "apps/notes/notes_painter.h"

#include <fmt/core.h>

#include "apps/notes/note_files.h"
#include "lib/base/utf8.h"
#include "lib/gfx/theme.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color PAPER = 0xFFF3E5A6, PAPER_EDGE = 0xFFE5D07C, INK = 0xFF2C2613, FADED_INK = 0xFF7B6F45;
constexpr Color PAPER_SELECTION = 0x603B82F6, HOT_ITEM = 0x18FFFFFF, BUTTON = 0x20000000, HOT_BUTTON = 0x40000000;
constexpr int MARGIN = NotesLayout::MARGIN, ITEM_H = NotesLayout::ITEM_H, LINE_H = NotesLayout::LINE_H;
constexpr int RADIUS = 8, CURSOR_W = 2, LINE_BREAK_W = 6;
constexpr int ITEM_TEXT_X = 28, PREVIEW_Y = 27, ITEM_CLIP_RIGHT = 14;

Rect item_clip(Rect row) {
    return row.inset(0, 0, ITEM_CLIP_RIGHT, 0);
}

// The one source of the mark's text, so that mark_rect() measures what draw_item() draws.
std::string mark_text() {
    return fmt::format("{} · ", NotesState::YOURS);
}

// A note that the disk refuses is never called saved.
std::string_view save_state(const ShownNote& note) {
    // Asked first: with an unsaved edit, what the store knows concerns an older text.
    if (note.modified())
        return "Editing…";
    return Velmar::files().only_in_memory(note.name()) ? "In memory" : "Saved";
}

} // namespace

void NotesPainter::draw() {
    canvas_.fill(layout_.panel(), Theme::PANEL);
    draw_search();
    const Rect new_button = layout_.new_button();
    canvas_.button(new_button, layout_.new_label(), {.hot = state_.hover.new_button});
    draw_list();
    draw_header();
    draw_paper();
}

void NotesPainter::draw_search() {
    const NoteList& list = state_.list;
    const Rect box = layout_.search();
    const Point place = box.origin().moved(12, 8);
    canvas_.rrect(box, RADIUS, Theme::FIELD);
    canvas_.rrect_line(box, RADIUS, list.searching ? Theme::accent() : Theme::BORDER);

    const auto clip = canvas_.clipped(box.inset(8, 0));
    // text() answers where the query ended, and the cursor stands just after it.
    const int end = canvas_.text(place, list.query, Theme::TEXT);
    if (list.searching)
        canvas_.fill(end + 1, place.y - 1, CURSOR_W, 18, Theme::accent());
    else if (list.query.empty())
        UI::text_fit(canvas_, place, "Search", box.right() - 8 - place.x, Theme::FAINT);
}

void NotesPainter::draw_list() {
    const NoteList& list = state_.list;
    const Rect area = layout_.list();
    const auto clip = canvas_.clipped(area);
    for (int row = 0; row < layout_.visible_items() && list.first_row + row < count_of(list.names); ++row)
        draw_item(list.first_row + row, layout_.row(row));
    if (list.names.empty())
        canvas_.text_center(area.top_strip(20).moved(0, 8), "No note has that text", Theme::FAINT, Gfx::SMALL);
}

void NotesPainter::draw_item(int item, Rect row) {
    const std::string& name = state_.list.names[item];
    const bool shown = name == state_.note.name();
    // The shown note's background wins over the one for the pointer. With no item under the
    // pointer the comparison is false.
    if (shown || item == state_.hover.item)
        canvas_.rrect(row.inset(6, 2), RADIUS, shown ? Theme::BORDER : HOT_ITEM);
    canvas_.rrect(row.inset(14, 12).with_width(4), 2, shown ? PAPER : PAPER_EDGE);

    const auto clip = canvas_.clipped(item_clip(row));
    const auto [title, preview] = NoteFiles::summary_of(Velmar::files().read(name));
    canvas_.text(row.origin().moved(ITEM_TEXT_X, 8), title, Theme::TEXT, Gfx::BOLD);
    int preview_x = row.left() + ITEM_TEXT_X;
    // The preview begins where the mark ends, or at the title's left edge without one.
    if (state_.kept_aside.contains(name))
        preview_x = canvas_.text(preview_x, row.top() + PREVIEW_Y, mark_text(), Theme::ORANGE, Gfx::SMALL);
    canvas_.text(preview_x, row.top() + PREVIEW_Y, preview, Theme::DIM, Gfx::SMALL);
}

Rect NotesPainter::mark_rect(Rect row) {
    const Rect drawn = Rect::at(row.left() + ITEM_TEXT_X, row.top() + PREVIEW_Y,
                                Canvas::text_w(mark_text(), Gfx::SMALL), Canvas::font_h(Gfx::SMALL));
    return drawn.intersection(item_clip(row));
}

void NotesPainter::draw_header() {
    canvas_.fill(layout_.header(), PAPER_EDGE);
    if (const Rect box = layout_.delete_button(); !box.empty()) {
        canvas_.rrect(box, 7, state_.hover.delete_button ? HOT_BUTTON : BUTTON);
        canvas_.text_center(box, "Delete", INK);
    }
    if (const Rect box = layout_.save_state(); !box.empty())
        UI::text_right(canvas_, {box.right(), 15}, save_state(state_.note), FADED_INK, Gfx::SMALL);
    // A long heading is cut off short of the save state and the button.
    const Rect heading = layout_.heading();
    // heading() ends at the save state, else at the Delete button, else near the window's edge,
    // depending on what there is room for. In a window 760 wide the heading runs from 246 to 594.
    const auto clip = canvas_.clipped(Rect::between(layout_.header().left(), 0, heading.right(), heading.bottom()));
    canvas_.text(heading.left(), 13, state_.note.heading(), INK, Gfx::BOLD);
}

void NotesPainter::draw_paper() {
    // Binds the fields of NoteView by their order: both are int, so swapping them there would swap
    // lines and pixels here without an error.
    const auto [first_line, scroll_x] = state_.view;
    canvas_.fill(layout_.paper(), PAPER);
    const auto clip = canvas_.clipped(layout_.paper().inset(4, 0));
    for (int row = 0; row < layout_.visible_lines() && first_line + row < state_.note.buffer().line_count(); ++row)
        draw_line(first_line + row, layout_.text_origin().moved(-scroll_x, row * LINE_H));
}

void NotesPainter::draw_line(int line, Point place) {
    const TextBuffer& buffer = state_.note.buffer();
    const std::string& text = buffer.line(line);
    // The last column may lie one past the text, which stands for a selected line break. For an
    // empty line, columns 0 to 1 give a bar 6 pixels wide, where the selection would otherwise not
    // show.
    if (const auto [first, last] = buffer.selected_columns(line); last > first) {
        const int from = NoteView::x_of(text, first);
        const int to = NoteView::x_of(text, last) + (last > Utf8::length(text) ? LINE_BREAK_W : 0);
        // Comes before the text so that the ink lies on top of it.
        canvas_.fill(place.x + from, place.y, to - from, LINE_H, PAPER_SELECTION);
    }
    canvas_.text(place.moved(0, 2), text, INK);
    // The cursor stands in one place at a time: during a search draw_search() draws it in the
    // field.
    if (line == buffer.cursor().line && !state_.list.searching)
        canvas_.fill(place.x + NoteView::x_of(text, buffer.cursor().column), place.y + 1, CURSOR_W, LINE_H - 2,
                     Theme::accent());
}
