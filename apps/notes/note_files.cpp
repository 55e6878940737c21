#include "apps/notes/note_files.h"

#include <algorithm>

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

// A note's number as its digits without leading zeros, so that a number too long for any integer still orders and
// counts on; empty when the name has no number above 0.
std::string note_number(std::string_view name) {
    if (!name.starts_with(FILE_PREFIX))
        return "";
    auto [negative, digits] = Text::integer_digits(name.substr(FILE_PREFIX.size()));
    return negative ? "" : std::move(digits);
}

bool higher(const std::string& number, const std::string& other) {
    return number.size() != other.size() ? number.size() > other.size() : number > other;
}

std::string one_more(std::string number) {
    size_t index = number.size();
    for (; index > 0 && number[index - 1] == '9'; --index)
        number[index - 1] = '0';
    if (index == 0)
        return "1" + number;
    ++number[index - 1];
    return number;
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
    std::erase_if(names, [](const std::string& name) { return note_number(name).empty(); });
    std::ranges::stable_sort(names, higher, note_number);
    return names;
}

// One above the highest number: the name is free, and the new note stands first.
std::string NoteFiles::create() {
    const std::vector<std::string> names = all_names();
    const std::string name = std::string(FILE_PREFIX) + one_more(names.empty() ? "" : note_number(names.front()));
    Velmar::files().write(name, "");
    return name;
}

void NoteFiles::welcome_if_none() {
    if (all_names().empty())
        Velmar::files().write(std::string(FILE_PREFIX) + "1", WELCOME);
}
