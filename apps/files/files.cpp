/*
 * Turns the events of a Files window into calls on its FileBrowser and asks for a redraw. The
 * mouse goes through part_at() to press(), release() or wheel(), and the keys go to one handler,
 * chosen by what is open. layout() is worked out from the present state at each call, so a step
 * sees what the step before it changed. layout_boxes() and functions() describe the same window as
 * named boxes and as the actions that reach them.
 */
#include "apps/files/files.h"

#include <fmt/core.h>

#include "lib/desktop/redraw.h"

namespace {

using enum FilesPart::Kind;

constexpr int WHEEL_ROWS = 3;

} // namespace

void Files::opened() {
    resized(client_size());
    browser_.refresh();
}

void Files::open_file(const std::string& name) {
    browser_.reveal(name);
    invalidate();
}

void Files::tick() {
    // The file store is looked at once in POLL_TICKS at most, and the window is redrawn only if
    // poll() reports a change.
    if (Port::ticks() < next_poll_)
        return;
    next_poll_ = Port::ticks() + POLL_TICKS;
    if (browser_.poll())
        invalidate();
}

FilesPart Files::part_at(Point point) const {
    // An open question of deletion hides the rest of the window from the pointer, so no press can
    // reach the list behind it.
    if (const auto& name = browser_.deleting())
        return layout().dialog_part_at(point, *name);
    return layout().part_at(point, browser_.list());
}

void Files::mouse(const MouseEvent& event) {
    // The key row, if the layout has one, is offered the event first. What it takes goes no
    // further, and it redraws by the callback.
    if (layout().keys && keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    const FilesPart part = part_at(event.position());
    switch (event.kind) {
    case MouseEvent::Kind::DRAG: return;
    case MouseEvent::Kind::MOVE:
        if (layout().keys && keys_.hover(event.position(), layout_boxes()))
            invalidate();
        // Moves return here and do not reach the invalidate() below, which would redraw the window
        // for every one of them.
        return set_shown(*this, pointer_.hover, part);
    case MouseEvent::Kind::DOWN: press(part, event.is_double_click()); break;
    case MouseEvent::Kind::UP: release(part); break;
    case MouseEvent::Kind::WHEEL: wheel(event); break;
    }
    invalidate();
}

void Files::draw(Canvas& canvas) {
    FilesPainter(canvas, browser_, pointer_, layout()).draw();
    if (layout().keys)
        keys_.draw(canvas, layout_boxes());
}

void Files::press(FilesPart part, bool double_click) {
    // This keeps the part that was really under the pointer, even if part is changed below,
    // because release() compares it with what is under the pointer then.
    pointer_.pressed = part;
    // The file taken by the press before is good for one press only, so it is removed here whether
    // or not it is used.
    const auto taken_before = std::exchange(file_taken_from_rename_, std::nullopt);
    // A press elsewhere than on the selected row finishes the rename, which can move the rows. So
    // the pressed file is noted by name first and looked up again afterwards. Say b.txt in row 1
    // is pressed while a.txt becomes z.txt, and b.txt moves up to row 0: row 0 is then selected.
    if (browser_.renaming() && part != FilesPart{ROW, browser_.list().selected()}) {
        file_taken_from_rename_ = file_at(part);
        browser_.commit_rename();
        part = row_of(file_taken_from_rename_, part);
    } else if (double_click && part.kind == ROW) {
        // The second press of a double click may now lie over another file, as the first one moved
        // the rows. The name noted then leads it back, so in that example b.txt is opened and not
        // z.txt.
        part = row_of(taken_before, part);
    }
    // A press on any part but the search box ends the typing, though the query stays in force.
    browser_.set_searching(part.kind == SEARCH);
    switch (part.kind) {
    case FILTER: browser_.list().choose_filter(part.index); return browser_.refresh();
    case NAME_TITLE:
    case SIZE_TITLE: browser_.list().sort_by(part.kind == SIZE_TITLE); return browser_.refresh();
    case ROW:
        browser_.select_row(part.index);
        if (double_click)
            browser_.open_selected();
        break;
    default: break;
    }
}

std::optional<std::string> Files::file_at(FilesPart part) const {
    // The index must belong to the present list, so this has to be asked before a rename rebuilds
    // it.
    return part.kind == ROW ? std::optional(browser_.list().names()[part.index]) : std::nullopt;
}

FilesPart Files::row_of(const std::optional<std::string>& file, FilesPart otherwise) const {
    if (!file)
        return otherwise;
    const auto row = browser_.list().row_of(*file);
    // A file that is no longer listed gives an empty part and not the pressed one, so that no
    // other file is selected in its place.
    return row ? FilesPart{ROW, *row} : FilesPart();
}

// Buttons act on the release, and only if the pointer is still on them.
void Files::release(FilesPart part) {
    // The pressed part is forgotten with every release, also one beside the button, so a later
    // release cannot set it off.
    if (std::exchange(pointer_.pressed, {}) != part)
        return;
    switch (part.kind) {
    case TOOL: return run_tool(FilesTool(part.index));
    case PREVIEW_CLOSE: return browser_.preview().close();
    case CANCEL: return browser_.cancel_delete();
    case DELETE: return browser_.confirm_delete();
    default: break;
    }
}

void Files::run_tool(FilesTool tool) {
    switch (tool) {
    case FilesTool::NEW: return browser_.new_file();
    case FilesTool::RENAME: return browser_.start_rename();
    case FilesTool::DUPLICATE: return browser_.duplicate_selected();
    case FilesTool::DELETE: return browser_.ask_delete();
    }
}

void Files::wheel(const MouseEvent& event) {
    // The pointer's place decides what scrolls, whichever part was used last. The selection stays
    // where it is.
    if (layout().over_preview(event.x))
        browser_.preview().scroll(event.wheel * WHEEL_ROWS);
    else
        browser_.list().scroll(event.wheel * WHEEL_ROWS);
}

void Files::key(const KeyEvent& event) {
    // The question of a delete takes its two keys and no other.
    if (browser_.deleting())
        confirm_key(event.key);
    else if (layout().keys && keys_.key(event, layout_boxes(), [this] { invalidate(); }))
        return;
    else if (browser_.renaming())
        browser_.rename_key(event);
    else if (browser_.is_searching())
        browser_.search_key(event);
    else if (event.ctrl)
        control_key(event.key);
    else
        list_key(event);
    // Reached by all the handlers but the key row, which redraws by its own callback.
    invalidate();
}

void Files::confirm_key(Key key) {
    if (key == Key::ENTER)
        browser_.confirm_delete();
    else if (key == Key::ESC)
        browser_.cancel_delete();
}

void Files::control_key(Key key) {
    if (key == Key::N)
        browser_.new_file();
    else if (key == Key::D)
        browser_.duplicate_selected();
    else if (key == Key::F) {
        focus_search();
        browser_.select_query();
    }
}

void Files::list_key(const KeyEvent& event) {
    const FileList& list = browser_.list();
    switch (event.key) {
    // The row may lie outside the list, as select() takes the nearest there is: -1 gives row 0.
    case Key::UP: return browser_.select_row(list.selected() - 1);
    case Key::DOWN: return browser_.select_row(list.selected() + 1);
    case Key::HOME: return browser_.select_row(0);
    case Key::END: return browser_.select_row(list.size() - 1);
    case Key::PAGE_UP: return page(-1);
    case Key::PAGE_DOWN: return page(1);
    case Key::ENTER: return browser_.open_selected();
    case Key::SPACE: return browser_.toggle_preview();
    case Key::DELETE: return browser_.ask_delete();
    case Key::F2: return browser_.start_rename();
    case Key::ESC: return browser_.close_preview_or_search();
    case Key::TAB:
        // floor_mod() wraps both ways: with six filters, Shift and Tab lead from 0 to 5, where a
        // plain remainder would give -1.
        browser_.list().choose_filter(
            floor_mod(browser_.list().filter() + (event.shift ? -1 : 1), count_of(FileCatalog::FILTERS)));
        return browser_.refresh();
    default:
        if (event.is_printable()) {
            // The focus must come first. search_key() passes the character to the field only while
            // searching, so the first letter typed would be lost otherwise.
            focus_search();
            browser_.search_key(event);
        }
    }
}

void Files::page(int direction) {
    // While the layout has room for a preview, the page keys turn its text. Otherwise they move
    // the selection by the rows in view: with 12 of them, a page up from row 5 asks for row -7 and
    // gets row 0.
    if (const auto pane = layout().preview)
        browser_.preview().scroll(direction * FilePreview::rows_shown(*pane));
    else
        browser_.select_row(browser_.list().selected() + direction * layout().visible_rows());
}

FilesLayout Files::layout() const {
    // The box stays open for a query even after the typing has ended, so that it can be seen why
    // files are left out.
    const bool open = browser_.is_searching() || !browser_.search_field().text().empty();
    return {client_size(), browser_.preview().is_open(),
            open ? FilesLayout::Search::OPEN : FilesLayout::Search::CLOSED};
}

// A window too narrow for the search box beside the tools gives it their place.
void Files::focus_search() {
    browser_.set_searching(true);
}

std::vector<App::LayoutBox> Files::layout_boxes() const {
    using enum LayoutBox::Kind;
    const FilesLayout layout = this->layout();
    // While the question is open it is all that can be reached, over the dimmed window.
    if (const auto& name = browser_.deleting())
        return layout.delete_dialog(*name).boxes();
    // A layout without a search box still lists it, with an empty rectangle, so the name that
    // functions() refers to is there.
    std::vector<LayoutBox> boxes{{BAND, "sidebar", layout.sidebar},
                                 {CONTROL, "search", layout.search.value_or(Rect())}};
    const auto text = [&](const UI::PlacedText& placed, std::string owner = {}) {
        boxes.push_back(placed.told(std::move(owner)));
    };
    if (layout.status) {
        const std::string summary = FilesPainter::status_summary(browser_.list(), *layout.status);
        text({"status", layout.status->origin().moved(FilesLayout::MARGIN, 8), summary, Theme::DIM, Gfx::SMALL});
    }
    for (int index = 0; index < layout.filters.count(); ++index) {
        const FileFilter& filter = FileCatalog::FILTERS[index];
        const Rect box = layout.filters.rect(index);
        // The name is made from the index, in the same form as in functions(), which finds the
        // control by it.
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("filter {}", index),
                         .rect = box,
                         .text = std::string(layout.narrow ? filter.glyph : filter.label),
                         .font = FilesPainter::filter_font(box)});
    }
    for (int index = 0; index < layout.tools.count(); ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(FilesLayout::TOOL_LABELS[index]),
                         .rect = layout.tools.rect(index),
                         .text = layout.tool_label(index)});
    for (const UI::PlacedText& title : FilesPainter::title_texts(layout, browser_.list(), pointer_.hover))
        text(title);
    if (layout.keys)
        keys_.tell(boxes, functions(), *layout.keys, client_rect());
    // A row that the list's edge cuts is told as far as it shows; its texts are clipped there.
    for (const FilesPainter::Row& row : FilesPainter::rows(layout, browser_.list())) {
        const std::string name = fmt::format("row {}", row.index);
        // The box of the row comes before those of its texts, which give its name as their owner.
        boxes.push_back({CONTROL, name, row.slot.intersection(layout.list)});
        if (!layout.list.contains(row.slot))
            continue;
        if (row.size)
            text(*row.size, name);
        // The row being renamed gets a field in place of its name. Without a rename the optional
        // is empty and equals no name.
        if (browser_.renaming() == browser_.list().names()[row.index])
            boxes.push_back({.kind = CONTROL, .name = "rename field", .rect = row.name_room, .owner = name});
        else
            text(row.name, name);
    }
    boxes.push_back(UI::scrollbar_box("scrollbar", layout.list, browser_.list().first_row(), layout.visible_rows(),
                                      browser_.list().size()));
    return boxes;
}

// Tab shows each place of the side bar in turn, as its buttons do.
std::vector<App::Function> Files::functions() const {
    std::vector<Function> functions;
    Function places{"another place", {}, "tab"};
    for (int index = 0; index < count_of(FileCatalog::FILTERS); ++index) {
        places.controls.push_back(fmt::format("filter {}", index));
        // The name is copied out of places, which must stay whole until the loop has gathered all
        // the filters.
        functions.push_back({fmt::format("show {}", FileCatalog::FILTERS[index].label), {places.controls.back()}});
    }
    functions.push_back(std::move(places));
    // Every tool has its key as well.
    functions.push_back({"new file", {"New"}, "ctrl+n"});
    functions.push_back({"rename", {"Rename"}, "f2"});
    functions.push_back({"duplicate", {"Duplicate"}, "ctrl+d"});
    functions.push_back({"delete", {"Delete"}, "delete"});
    // Typing a name searches as well.
    functions.push_back({"search", {"search"}, "ctrl+f"});
    return functions;
}
