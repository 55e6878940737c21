/*
 * Ties a text to the file it is saved to. While a name pattern is set the text has no file yet;
 * without one it belongs to the stored file whose version it remembers. Saving ends the first
 * state, and picks another name where the present one has been taken or the file overtaken.
 */
#include "apps/code/code_document.h"

#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/editing/ruby_highlighter.h"

CodeDocument::CodeDocument(std::string name, std::string_view text)
    : file_name_(std::move(name)), stored_(Velmar::files(), file_name_), buffer_(text) {}

CodeDocument CodeDocument::untitled() {
    return unstored(UNTITLED, "");
}

CodeDocument CodeDocument::unstored(const std::string& name, std::string_view text) {
    CodeDocument document(Velmar::files().unused_name(name), text);
    // The name as asked for is kept beside the numbered one, so that save() can number it afresh
    // if that one is taken by then.
    document.name_pattern_ = name;
    return document;
}

bool CodeDocument::changed_elsewhere() const {
    return !name_pattern_ && stored_.changed(Velmar::files());
}

std::optional<std::string> CodeDocument::save(const Serial::Whose& about) {
    FileStore& files = Velmar::files();
    std::optional<std::string> overtaken;
    if (name_pattern_ && files.exist(file_name_)) {
        file_name_ = files.unused_name(*name_pattern_);
    } else if (!name_pattern_ && stored_.overtaken(files)) {
        overtaken = file_name_;
        // A dash, so that the number reads as the copy's and not as part of the name: c3.rb is kept as c3-2.rb.
        file_name_ = files.unused_name(file_name_, "-");
    }
    files.save(file_name_, buffer_.text(), about);
    // Read after the write, so that this save does not count as a change from elsewhere.
    stored_ = FileVersion(files, file_name_);
    name_pattern_.reset();
    saved_version_ = buffer_.version();
    return overtaken;
}

std::vector<Highlighter::Token> CodeDocument::tokens(int index) const {
    if (!file_name_.ends_with(".rb"))
        return {{buffer_.line(index)}};
    return RubyHighlighter::tokens(buffer_.line(index), states_.at(buffer_.lines(), index));
}

void CodeDocument::changed_from(int index) {
    states_.changed_from(index);
    error_line_.reset();
}
