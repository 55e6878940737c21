/*
 * Holds one text for the whole program, beside a count that set_text alone raises.
 */
#include "lib/ui/clipboard.h"

#include <utility>

namespace {

std::string contents;
int64_t copy_count = 0;

} // namespace

// This refers to the live text, which the next change replaces; copy it to keep it.
const std::string& Clipboard::text() {
    return contents;
}

bool Clipboard::empty() {
    return contents.empty();
}

void Clipboard::set_text(std::string text) {
    contents = std::move(text);
    ++copy_count;
}

int64_t Clipboard::copies() {
    return copy_count;
}

void Clipboard::take_from_host(std::string text) {
    contents = std::move(text);
}

void Clipboard::append_from_host(std::string_view bytes) {
    contents.append(bytes);
}
