/*
 * Gives the general scanner the words and marks of Ruby. Both functions run the same scan:
 * tokens() keeps the pieces, next_state() what the line leaves open, and the latter avoids the
 * scan where a quick search shows that nothing can open.
 */
#include "lib/ui/editing/ruby_highlighter.h"

#include <algorithm>

#include "lib/ui/editing/code_style.h"

namespace RubyHighlighter {
namespace {

// clang-format off
constexpr std::string_view KEYWORDS[] = {
    "BEGIN", "END", "alias", "and", "begin", "break", "case", "class", "def", "defined?", "do", "else", "elsif", "end",
    "ensure", "false", "for", "if", "in", "module", "next", "nil", "not", "or", "redo", "rescue", "retry", "return",
    "self", "super", "then", "true", "undef", "unless", "until", "when", "while", "yield",
    // Methods that read like keywords.
    "__method__", "puts", "print", "require", "require_relative", "attr_reader", "attr_accessor", "attr_writer",
    "raise", "loop", "lambda", "proc",
};
// clang-format on
constexpr std::string_view DEFINERS[] = {"def", "class", "module"};

constexpr SourceLanguage RUBY{
    .keywords = KEYWORDS,
    .definers = DEFINERS,
    .line_comment = "#",
    .quotes = CodeStyle::QUOTES,
    .sigils = "@$",
    .name_suffixes = "!?",
    .has_symbols = true,
    .has_documents = true,
};

// A yes may be wrong and costs just a scan, as for a closed string, but a no must be certain. Each
// way out of the CODE state therefore needs its mark here: a quote, "<<" or a leading "=begin".
bool may_leave_something_open(std::string_view line) {
    const auto occurs = [&](auto mark) { return line.find(mark) != std::string_view::npos; };
    return std::ranges::any_of(RUBY.quotes, occurs) || occurs("<<") || line.starts_with("=begin");
}

} // namespace

std::vector<Highlighter::Token> tokens(std::string_view line, const HighlightState& state) {
    return Highlighter::scan(RUBY, line, state).tokens;
}

HighlightState next_state(std::string_view line, const HighlightState& state) {
    // The shortcut holds only in code. Within a heredoc, a line without any mark may be the name
    // that ends it.
    if (state.kind == HighlightState::Kind::CODE && !may_leave_something_open(line))
        return state;
    return Highlighter::scan(RUBY, line, state).state_after;
}

} // namespace RubyHighlighter
