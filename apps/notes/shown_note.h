#pragma once

#include <string>

#include "lib/storage/file_version.h"
#include "lib/ui/editing/text_buffer.h"

// The note that a window edits, and its file. Another window or a program may change that file meanwhile; an edit is
// then never saved over it but kept as a new note.
class ShownNote {
public:
    // None.
    ShownNote() = default;
    // With the cursor at the end.
    explicit ShownNote(std::string name);

    bool exists() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    TextBuffer& buffer() { return buffer_; }
    const TextBuffer& buffer() const { return buffer_; }
    std::string_view heading() const;

    bool modified() const { return buffer_.version() != saved_version_; }
    // Whether the file is no longer the one that was opened or last saved here.
    bool changed_elsewhere() const;
    // Answers the note's name when its file was changed elsewhere: the text is then saved as a new note.
    std::optional<std::string> save();
    // Saves what is unsaved, and answers as a save does. A blank note is thrown away instead, and then none is shown.
    std::optional<std::string> leave();
    void remove();

private:
    std::string name_;
    FileVersion stored_;
    TextBuffer buffer_;
    int64_t saved_version_ = buffer_.version();
};
