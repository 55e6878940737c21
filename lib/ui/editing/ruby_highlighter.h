#pragma once

#include "lib/ui/editing/highlighter.h"

// The highlighter with the words of Ruby.
namespace RubyHighlighter {

std::vector<Highlighter::Token> tokens(std::string_view line, const HighlightState& state = {});
// The state in which the line after this one starts.
HighlightState next_state(std::string_view line, const HighlightState& state);

} // namespace RubyHighlighter
