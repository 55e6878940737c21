/*
 * Handles the events of the notes window and moves text between the paper and the file store. Keys
 * change the note's buffer or the query and put off the next save, which tick() carries out;
 * presses open, make and delete notes. A note comes onto the paper through show(), which keeps
 * nothing of the old one, so paths that may hold unsaved edits go through leave_note() first. The
 * list is rebuilt from the store after a note is saved, shown or removed.
 */
#include "apps/notes/notes.h"

#include <fmt/core.h>

#include "apps/notes/note_files.h"
#include "lib/base/utf8.h"
#include "lib/desktop/redraw.h"
#include "lib/desktop/wm.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/clipboard.h"

namespace {

constexpr int WHEEL_LINES = 3;

} // namespace

void Notes::tick() {
    // Comes first, as it can take the note off the paper, which the next step may then fill.
    reload_if_changed_elsewhere();
    if (!state_.note.exists() && state_.list.query.empty())
        open_first_note();
    // Runs before the check below, so that the save state follows what was just stored.
    if (state_.note.modified() && Port::ticks() >= save_at_)
        save();
    // The disk may refuse the note a moment after it is stored, and the save state must not say it is saved.
    const bool in_memory = state_.note.exists() && Velmar::files().only_in_memory(state_.note.name()).has_value();
    if (std::exchange(shown_in_memory_, in_memory) != in_memory)
        invalidate();
}

void Notes::refresh_list() {
    state_.list.refresh(layout());
    invalidate();
}

void Notes::scroll_to_cursor() {
    state_.view.scroll_to_cursor(buffer(), layout());
    invalidate();
}

// A note with no unsaved edit shows what its file holds now; a note whose file is gone leaves the paper.
void Notes::reload_if_changed_elsewhere() {
    // A modified note is left alone, since reloading would drop its edits; save() or leave_note()
    // settles the conflict later.
    if (!state_.note.changed_elsewhere() || state_.note.modified())
        return;
    if (Velmar::files().exist(state_.note.name())) {
        show(state_.note.name());
    } else {
        state_.note = ShownNote();
        refresh_list();
    }
}

void Notes::leave_note() {
    tell_kept_apart(state_.note.leave());
}

// The user knows the notes by their titles, as the list shows them, and never by their files' names.
void Notes::tell_kept_apart(const std::optional<std::string>& overtaken) {
    if (!overtaken)
        return;
    // By now the shown note goes by the name of the new file with the user's version, and
    // overtaken names the file that was changed elsewhere.
    state_.kept_aside.insert(state_.note.name());
    const std::string_view yours = NoteFiles::summary_of(Velmar::files().read(state_.note.name())).title;
    wm().notify(fmt::format("“{}” was changed elsewhere: your version is kept as a new note, “{}”, marked “{}” in "
                            "the list",
                            NoteFiles::summary_of(Velmar::files().read(*overtaken)).title, yours, NotesState::YOURS));
}

void Notes::open_first_note() {
    // front() needs a name, which the welcome note provides when the store holds no notes.
    NoteFiles::welcome_if_none();
    show(NoteFiles::all_names().front());
}

void Notes::open_note(std::string name) {
    if (name == state_.note.name())
        return;
    leave_note();
    show(std::move(name));
}

// Drops the old note without saving it: callers have left it, removed it, found it unedited or had
// none. The view is reset before it moves to the cursor, so nothing of the old note's scrolling
// remains.
void Notes::show(std::string name) {
    state_.note = ShownNote(std::move(name));
    state_.view = {};
    scroll_to_cursor();
    refresh_list();
}

// The old note is left first: if that stores the user's version as a new file, create() still
// numbers the new note above it. An empty note would not match a query, so the query is cleared to
// let the list show it.
void Notes::new_note() {
    leave_note();
    state_.list.query.clear();
    state_.list.searching = false;
    show(NoteFiles::create());
}

void Notes::delete_note() {
    if (!state_.note.exists())
        return;
    const std::vector<std::string>& names = state_.list.names;
    // Read before the removal. The note that moves up into the row is shown next: of three notes,
    // deleting row 0 shows the new row 0, and deleting row 2 shows row 1. A shown note outside the
    // search results counts as row 0.
    const int row = state_.list.index_of(state_.note.name()).value_or(0);
    state_.note.remove();
    refresh_list();
    // Either no note is left or none that is left matches the query, which new_note() clears.
    if (names.empty())
        new_note();
    else
        show(names[std::min(row, count_of(names) - 1)]);
}

void Notes::save() {
    tell_kept_apart(state_.note.save());
    refresh_list();
}

void Notes::key(const KeyEvent& event) {
    if (event.ctrl)
        control_key(event.key);
    else if (state_.list.searching)
        search_key(event);
    else
        edit_key(event);
    // Each key puts the save off again, cursor keys too, so that it comes once the keyboard has
    // rested for SAVE_DELAY ticks.
    save_at_ = Port::ticks() + SAVE_DELAY;
    scroll_to_cursor();
}

void Notes::control_key(Key key) {
    switch (key) {
    case Key::N: return new_note();
    case Key::S: return save();
    case Key::A: return buffer().select_all();
    case Key::Z: return buffer().undo();
    case Key::F: state_.list.searching = true; break;
    case Key::C:
    case Key::X:
        if (buffer().has_selection())
            Clipboard::set_text(buffer().selected_text());
        if (buffer().has_selection() && key == Key::X)
            buffer().erase_selection();
        break;
    case Key::V:
        if (!Clipboard::empty())
            buffer().insert(Clipboard::text());
        break;
    default: break;
    }
}

void Notes::search_key(const KeyEvent& event) {
    std::string& query = state_.list.query;
    switch (event.key) {
    // Escape drops the query as well, while the other keys here end the typing and keep the list
    // filtered.
    case Key::ESC: query.clear(); [[fallthrough]];
    case Key::ENTER:
    case Key::DOWN:
    case Key::TAB: return end_search();
    // Cuts at the start of the last character, so that one of several bytes goes whole.
    case Key::BACKSPACE: query.resize(Utf8::previous(query, query.size())); break;
    default: query += event.text();
    }
    refresh_list();
}

void Notes::end_search() {
    NoteList& list = state_.list;
    list.searching = false;
    refresh_list();
    // The paper keeps its note while the query is typed, and changes here if that note is not
    // among the matches. With no match it stays as it is.
    if (!list.names.empty() && !list.index_of(state_.note.name()))
        open_note(list.names.front());
}

void Notes::edit_key(const KeyEvent& event) {
    TextBuffer& text = buffer();
    const Selecting selecting = event.shift ? Selecting::YES : Selecting::NO;
    switch (event.key) {
    case Key::ENTER: return text.insert("\n");
    case Key::TAB: return text.tab();
    case Key::BACKSPACE: return text.backspace();
    case Key::DELETE: return text.delete_forward();
    case Key::LEFT: return text.move_left(selecting);
    case Key::RIGHT: return text.move_right(selecting);
    case Key::UP: return text.move_vertically(-1, selecting);
    case Key::DOWN: return text.move_vertically(1, selecting);
    case Key::PAGE_UP: return text.move_vertically(-layout().visible_lines(), selecting);
    case Key::PAGE_DOWN: return text.move_vertically(layout().visible_lines(), selecting);
    case Key::HOME: return text.move_home(selecting);
    case Key::END: return text.move_end(selecting);
    default:
        if (event.is_printable())
            text.insert(event.text());
    }
}

void Notes::mouse(const MouseEvent& event) {
    switch (event.kind) {
    case MouseEvent::Kind::DOWN: return press(event);
    case MouseEvent::Kind::WHEEL: return wheel(event);
    case MouseEvent::Kind::UP: selecting_ = false; break;
    case MouseEvent::Kind::MOVE: return set_shown(*this, state_.hover, hover_at(event.position()));
    case MouseEvent::Kind::DRAG:
        // Set by a press on the paper alone, so a drag that began in the list selects nothing.
        if (selecting_) {
            point_into_text(event.position(), Selecting::YES);
            scroll_to_cursor();
        }
    }
}

NotesHover Notes::hover_at(Point pointer) const {
    return {.item = state_.list.item_at(pointer, layout()),
            .new_button = layout().new_button().contains(pointer),
            .delete_button = layout().delete_button().contains(pointer)};
}

void Notes::press(const MouseEvent& event) {
    const NotesHover target = hover_at(event.position());
    // A press elsewhere ends the typing into the query, but the query goes on filtering unless a
    // new note is made.
    state_.list.searching = layout().search().contains(event.position());
    if (target.new_button) {
        new_note();
    } else if (target.delete_button) {
        delete_note();
    } else if (target.item) {
        open_note(state_.list.names[*target.item]);
    } else if (layout().paper().contains(event.position())) {
        point_into_text(event.position(), Selecting::NO);
        if (event.is_double_click())
            buffer().select_word();
        selecting_ = true;
    }
    invalidate();
}

void Notes::point_into_text(Point pointer, Selecting selecting) {
    buffer().move_to(state_.view.position_at(pointer, buffer(), layout()), selecting);
}

// The wheel leaves the cursor where it is; the next key brings the view back to it.
void Notes::wheel(const MouseEvent& event) {
    if (event.x < layout().list_w())
        state_.list.scroll(event.wheel, layout());
    else
        state_.view.scroll_lines(event.wheel * WHEEL_LINES, buffer());
    invalidate();
}

std::vector<App::LayoutBox> Notes::layout_boxes() const {
    using enum LayoutBox::Kind;
    const NotesLayout layout = this->layout();
    std::vector<LayoutBox> boxes{
        {BAND, "list", layout.panel()},
        {BAND, "header", layout.header()},
        {BAND, "paper", layout.paper()},
        {CONTROL, "search", layout.search()},
        {.kind = CONTROL, .name = "New note", .rect = layout.new_button(), .text = std::string(layout.new_label())},
        {.kind = CONTROL,
         .name = "Delete",
         .rect = layout.delete_button(),
         .text = layout.delete_button().empty() ? "" : "Delete"},
    };
    if (const Rect box = layout.save_state(); !box.empty()) {
        const std::string_view state = state_.note.modified() ? "Editing…" : "Saved";
        const int width = Canvas::text_w(state, Gfx::SMALL);
        // Covers the text alone, set against the right edge at the same height of 15 that the
        // painter uses.
        const Rect drawn = Rect::at(box.right() - width, 15, width, Canvas::font_h(Gfx::SMALL));
        boxes.push_back(
            {.kind = TEXT, .name = "save state", .rect = drawn, .text = std::string(state), .font = Gfx::SMALL});
    }
    // A long heading is cut off short of the save state and the button; a window too narrow leaves it out.
    boxes.push_back({.kind = TEXT,
                     .name = "heading",
                     .rect = layout.heading(),
                     .text = layout.heading().empty() ? "" : std::string(state_.note.heading()),
                     .font = Gfx::BOLD,
                     .cut = LayoutBox::Cut::CLIPPED});
    const int shown = std::min(layout.visible_items(), count_of(state_.list.names) - state_.list.first_row);
    for (int row = 0; row < shown; ++row) {
        // Rows are named by their place on show, so "row 0" is another note after scrolling.
        const std::string name = fmt::format("row {}", row);
        // visible_items() is at least 1, so in a very low window the row can be taller than the
        // list.
        const Rect rect = layout.row(row).intersection(layout.list());
        boxes.push_back({CONTROL, name, rect});
        // The mark is the one way to tell the user's version from a note that begins alike: it shows whole.
        if (state_.kept_aside.contains(state_.list.names[state_.list.first_row + row]))
            boxes.push_back({.kind = TEXT,
                             .name = name + " mark",
                             .rect = NotesPainter::mark_rect(layout.row(row)).intersection(rect),
                             .text = std::string(NotesState::YOURS),
                             .font = Gfx::SMALL,
                             .owner = name});
    }
    return boxes;
}

// Notes are saved as they are typed, and Ctrl+S saves at once.
std::vector<App::Function> Notes::functions() const {
    // The control names here are those that layout_boxes() gives its boxes, so both change
    // together.
    Function choose{"open a note"};
    for (int row = 0; row < layout().visible_items(); ++row)
        choose.controls.push_back(fmt::format("row {}", row));
    return {{"new note", {"New note"}, "ctrl+n"},
            {"search the notes", {"search"}, "ctrl+f"},
            {"delete the note", {"Delete"}},
            std::move(choose)};
}
