#include "apps/notes/note_files.h"

#include <algorithm>
#include <limits>

#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

constexpr std::string_view FILE_PREFIX = "note-";
constexpr const char* WELCOME = "Welcome to Notes\n"
                                "A note is saved by itself while you type.\n"
                                "\n"
                                "Ctrl+N starts a new note, Ctrl+F searches.\n"
                                "The first line is the title.";

int64_t note_number(std::string_view name) {
    return name.starts_with(FILE_PREFIX) ? Text::to_i(name.substr(FILE_PREFIX.size())) : 0;
}

std::string name_for(int64_t number) {
    return fmt::format("{}{}", FILE_PREFIX, number);
}

std::string_view take_line_with_text(std::string_view& text) {
    text = Text::lstrip(text);
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(line.size());
    return Text::rstrip(line);
}

} // namespace

NoteFiles::Summary NoteFiles::summary_of(std::string_view text) {
    const std::string_view title = take_line_with_text(text);
    return {title.empty() ? UNTITLED : title, take_line_with_text(text)};
}

std::vector<std::string> NoteFiles::all_names() {
    std::vector<std::string> names = Velmar::files().names();
    std::erase_if(names, [](const std::string& name) { return note_number(name) <= 0; });
    std::ranges::stable_sort(names, std::greater(), note_number);
    return names;
}

std::string NoteFiles::create() {
    const std::vector<std::string> names = all_names();
    const int64_t highest = names.empty() ? 0 : note_number(names.front());
    // When there is no higher number, the lowest free one has to do.
    int64_t number = highest < std::numeric_limits<int64_t>::max() ? highest + 1 : 1;
    while (Velmar::files().exist(name_for(number)))
        ++number;
    Velmar::files().write(name_for(number), "");
    return name_for(number);
}

void NoteFiles::welcome_if_none() {
    if (all_names().empty())
        Velmar::files().write(name_for(1), WELCOME);
}
