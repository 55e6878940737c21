#include "apps/code/code_document.h"

#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/editing/ruby_highlighter.h"

CodeDocument CodeDocument::untitled() {
    return unstored(UNTITLED, "");
}

CodeDocument CodeDocument::unstored(const std::string& name, std::string_view text) {
    CodeDocument document(Velmar::files().unused_name(name), text);
    document.name_pattern_ = name;
    return document;
}

void CodeDocument::save() {
    if (name_pattern_ && Velmar::files().exist(file_name_))
        file_name_ = Velmar::files().unused_name(*name_pattern_);
    Velmar::files().save(file_name_, buffer_.text());
    name_pattern_.reset();
    saved_version_ = buffer_.version();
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
