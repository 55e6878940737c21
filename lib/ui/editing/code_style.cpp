/*
 * Judges lines of Ruby by their words and bytes, without parsing them. One half decides how a line
 * shifts the indentation, the other which closer a typed character brings. The skip helpers take
 * bytes off the front of a view, so that is_endless_def() can read a line as a chain of steps,
 * each starting where the last one stopped.
 */
#include "lib/ui/editing/code_style.h"

#include <algorithm>

#include "lib/base/text.h"

namespace CodeStyle {
namespace {

constexpr std::string_view OPENERS[] = {"def",   "class", "module", "if",    "unless", "while",  "until", "case",
                                        "begin", "for",   "else",   "elsif", "when",   "rescue", "ensure"};
// Words such as "else" and "rescue" are in both lists, as they end one block and begin the next.
constexpr std::string_view CLOSERS[] = {"end", "else", "elsif", "when", "rescue", "ensure", "}"};

// Takes the leading bytes that pass a test off the text, and answers whether there were any.
template <typename Test>
bool skip_all(std::string_view& text, Test test) {
    const size_t count = std::ranges::find_if_not(text, test) - text.begin();
    text.remove_prefix(count);
    return count > 0;
}

bool skip(std::string_view& text, std::string_view prefix) {
    const bool present = text.starts_with(prefix);
    text.remove_prefix(present ? prefix.size() : 0);
    return present;
}

// As in "def area(side) = side * side".
bool is_endless_def(std::string_view text) {
    // Captures the view by reference, so each call goes on from what the other skips have left.
    const auto skip_space = [&] { return skip_all(text, Text::is_space); };
    const auto is_name = [](char byte) { return is_word_character(byte) || byte == '.'; };
    skip_space();
    if (!skip(text, "def") || !skip_space() || !skip_all(text, is_name))
        return false;
    if (!skip(text, "?"))
        skip(text, "!");
    if (skip(text, "(")) {
        skip_all(text, [](char byte) { return byte != ')'; });
        skip(text, ")");
    }
    // The space before the sign is required, so a setter such as "def side=(value)" is not taken
    // for an endless definition.
    return skip_space() && skip(text, "=") && skip_space();
}

// As in "each do |item|" and "map { |a, b|".
bool ends_with_block_parameters(std::string_view text) {
    text = Text::rstrip(text);
    if (!text.ends_with('|'))
        return false;
    text.remove_suffix(1);
    const size_t bar = text.rfind('|');
    if (bar == std::string_view::npos)
        return false;
    const std::string_view head = Text::rstrip(text.substr(0, bar));
    // The byte before "do" must not belong to a word, or "undo |a|" would pass. A head that is
    // just "do" is accepted first, so size() - 3 stays in range.
    return head.ends_with('{') || head == "do" || (head.ends_with("do") && !is_word_character(head[head.size() - 3]));
}

} // namespace

bool is_word_character(char byte) {
    return Text::is_letter(byte) || Text::is_digit(byte) || byte == '_';
}

bool is_blank(std::string_view text) {
    return std::ranges::all_of(text, Text::is_space);
}

int indentation(std::string_view text) {
    // A text with nothing but spaces, or none at all, gives npos, which the minimum turns into its
    // length.
    return static_cast<int>(std::min(text.find_first_not_of(' '), text.size()));
}

bool opens_block(std::string_view line) {
    const auto words = Text::words(line);
    // A last word of "end" means that the block closes on its own line, as in "if ready then go
    // end".
    if (words.empty() || words.back() == "end" || is_endless_def(line))
        return false;
    return is_listed(words.front(), OPENERS) || words.back() == "do" || words.back() == "{" ||
           ends_with_block_parameters(line);
}

bool is_lone_closer(std::string_view line) {
    return is_listed(Text::lstrip(line), CLOSERS);
}

std::optional<char> closer_for(char opener) {
    // The two bracket strings must keep the same order, as the index in one is used in the other:
    // '[' at 1 gives ']'.
    if (const size_t kind = OPENING_BRACKETS.find(opener); kind != std::string_view::npos)
        return CLOSING_BRACKETS[kind];
    return is_one_of(opener, QUOTES) ? std::optional(opener) : std::nullopt;
}

bool pairs_between(std::string_view before, char opener, std::string_view after) {
    if (!after.empty() && after.front() != ' ' && !is_one_of(after.front(), CLOSING_BRACKETS))
        return false;
    if (!is_one_of(opener, QUOTES) || before.empty())
        return true;
    // A quote after a word character is taken as an apostrophe, as in "don't", and one right after
    // the same quote brings no closer either.
    return !is_word_character(before.back()) && before.back() != opener;
}

} // namespace CodeStyle
