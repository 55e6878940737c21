/*
 * Keeps the names that pass the search and the first row on show. The list does not follow the
 * store by itself, so refresh() must run after a note is made, saved or removed.
 */
#include "apps/notes/note_list.h"

#include "apps/notes/note_files.h"
#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

void NoteList::refresh(const NotesLayout& layout) {
    names = NoteFiles::all_names();
    if (const std::string wanted = Text::downcase(query); !wanted.empty())
        std::erase_if(names, [&](const std::string& name) {
            return !Text::contains(Text::downcase(Velmar::files().read(name)), wanted);
        });
    // Fewer names may leave first_row too far down: with 7 visible rows, going from 20 names to 9
    // pulls a first row of 10 back to 2.
    scroll(0, layout);
}

void NoteList::scroll(int rows, const NotesLayout& layout) {
    first_row = std::clamp(first_row + rows, 0, std::max(count_of(names) - layout.visible_items(), 0));
}

std::optional<int> NoteList::index_of(const std::string& name) const {
    const auto found = std::ranges::find(names, name);
    return found == names.end() ? std::nullopt : std::optional<int>(found - names.begin());
}

std::optional<int> NoteList::item_at(Point point, const NotesLayout& layout) const {
    // The division below rounds towards zero, so without this test a point just above the list
    // would hit its first row.
    if (point.x >= layout.list_w() || point.y < NotesLayout::LIST_TOP)
        return std::nullopt;
    const int item = first_row + (point.y - NotesLayout::LIST_TOP) / NotesLayout::ITEM_H;
    return item < count_of(names) ? std::optional(item) : std::nullopt;
}
