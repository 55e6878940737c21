#pragma once

#include <string>

#include "lib/ui/editing/text_buffer.h"

// The note that a window edits, and its file. Other windows may be showing the same one: the last save wins.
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
    void save();
    // Saves what is unsaved. A blank note is thrown away instead, and then none is shown.
    void leave();
    void remove();

private:
    std::string name_;
    std::string saved_text_;
    TextBuffer buffer_;
    int64_t saved_version_ = buffer_.version();
};
