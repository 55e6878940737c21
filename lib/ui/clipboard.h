#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The one text that all apps and the host copy to and paste from.
namespace Clipboard {

const std::string& text();
bool empty();

// A copy or cut in an app.
void set_text(std::string text);
// How many of those there have been. The host mailbox watches it to see a new one.
int64_t copies();

// The host's own clipboard arrives in pieces. They count as no copy, so they are never sent back.
void take_from_host(std::string text);
void append_from_host(std::string_view bytes);

} // namespace Clipboard
