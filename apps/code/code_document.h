#pragma once

#include <optional>
#include <string>

#include "lib/platform/serial.h"
#include "lib/storage/file_version.h"
#include "lib/ui/editing/highlight_states.h"
#include "lib/ui/editing/text_buffer.h"

// The text in a code window, and the file that it is saved to.
class CodeDocument {
public:
    // An empty text under a name that no stored file has.
    static CodeDocument untitled();
    // A text that has no file yet. Saving it never replaces a file that has taken the name in the meantime.
    static CodeDocument unstored(const std::string& name, std::string_view text);

    CodeDocument() = default;
    // Saving it replaces the file of that name, as long as nothing else changes that file meanwhile.
    CodeDocument(std::string name, std::string_view text);

    const std::string& file_name() const { return file_name_; }
    TextBuffer& buffer() { return buffer_; }
    const TextBuffer& buffer() const { return buffer_; }
    bool modified() const { return buffer_.version() != saved_version_; }
    // Whether the stored file is no longer the one that this text was loaded from or saved to.
    bool changed_elsewhere() const;
    // Answers the file name when that file was changed elsewhere: the text is then saved under a free name instead.
    // What the log says of the save counts in the part of the program that the window's app is, `about`.
    std::optional<std::string> save(const Serial::Whose& about);

    // Only a Ruby file is coloured.
    std::vector<Highlighter::Token> tokens(int index) const;
    // To be called after every edit, with the first line that it can have touched.
    void changed_from(int index);

    std::optional<int> error_line() const { return error_line_; }
    void set_error_line(std::optional<int> index) { error_line_ = index; }

private:
    static constexpr const char* UNTITLED = "untitled.rb";

    std::string file_name_ = UNTITLED;
    std::optional<std::string> name_pattern_; // while it has no file: the name to put a number into
    FileVersion stored_;
    TextBuffer buffer_;
    int64_t saved_version_ = buffer_.version();
    mutable HighlightStates states_;
    std::optional<int> error_line_;
};
