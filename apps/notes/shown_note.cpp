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

ShownNote::ShownNote(std::string name)
    : name_(std::move(name)), saved_text_(Velmar::files().read(name_)), buffer_(saved_text_) {
    buffer_.move_to(buffer_.end());
}

std::string_view ShownNote::heading() const {
    for (int line = 0; line < buffer_.line_count(); ++line)
        if (!is_blank(buffer_.line(line)))
            return Text::strip(buffer_.line(line));
    return NoteFiles::UNTITLED;
}

void ShownNote::save() {
    if (!exists())
        return;
    saved_text_ = buffer_.text();
    saved_version_ = buffer_.version();
    Velmar::files().write(name_, saved_text_);
}

void ShownNote::leave() {
    if (!exists())
        return;
    if (is_blank(buffer_.text())) {
        // The file stays if another window has put text into it, which this one has never shown.
        if (const std::string& stored = Velmar::files().read(name_); stored == saved_text_ || is_blank(stored))
            Velmar::files().remove(name_);
        *this = ShownNote();
    } else if (modified()) {
        save();
    }
}

void ShownNote::remove() {
    Velmar::files().remove(name_);
    *this = ShownNote();
}
