/*
 * Ties an edited note to its stored file: stored_ remembers the file as last read or written here,
 * and saving or leaving compares it with the file store before anything is written or removed.
 */
#include "apps/notes/shown_note.h"

#include "apps/notes/note_files.h"
#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

bool is_blank(std::string_view text) {
    return Text::strip(text).empty();
}

} // namespace

// Members are set in the order of their declaration, so the file's version is taken before its
// text is read: a change between the two shows up as made elsewhere.
ShownNote::ShownNote(std::string name)
    : name_(std::move(name)), stored_(Velmar::files(), name_), buffer_(Velmar::files().read(name_)) {
    buffer_.move_to(buffer_.end());
}

std::string_view ShownNote::heading() const {
    for (int line = 0; line < buffer_.line_count(); ++line)
        if (!is_blank(buffer_.line(line)))
            return Text::strip(buffer_.line(line));
    return NoteFiles::UNTITLED;
}

bool ShownNote::changed_elsewhere() const {
    return exists() && stored_.changed(Velmar::files());
}

std::optional<std::string> ShownNote::save() {
    if (!exists())
        return std::nullopt;
    std::optional<std::string> overtaken;
    // The exchange moves this window to a newly created file and hands out the old name; the write
    // below then leaves the other text alone.
    if (stored_.overtaken(Velmar::files()))
        overtaken = std::exchange(name_, NoteFiles::create());
    saved_version_ = buffer_.version();
    Velmar::files().write(name_, buffer_.text());
    stored_ = FileVersion(Velmar::files(), name_);
    return overtaken;
}

std::optional<std::string> ShownNote::leave() {
    if (!exists())
        return std::nullopt;
    if (is_blank(buffer_.text())) {
        // The file stays if something else has put text into it, which this window has never shown.
        if (!stored_.changed(Velmar::files()) || is_blank(Velmar::files().read(name_)))
            Velmar::files().remove(name_);
        *this = ShownNote();
        return std::nullopt;
    }
    return modified() ? save() : std::nullopt;
}

void ShownNote::remove() {
    Velmar::files().remove(name_);
    *this = ShownNote();
}
