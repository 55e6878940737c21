#pragma once

#include <string>
#include <string_view>
#include <vector>

// Notes in the file store: every note is a plain text called "note-" and a number above 0, and there is no index.
namespace NoteFiles {

constexpr std::string_view UNTITLED = "New note";

// The first two lines that are not blank, trimmed. They point into the text.
struct Summary {
    std::string_view title, preview;
};

Summary summary_of(std::string_view text);

// The newest first, which is the one with the highest number.
std::vector<std::string> all_names();
// Makes an empty note and answers its name.
std::string create();
void welcome_if_none();

} // namespace NoteFiles
