#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

// What an editor knows of the shape of Ruby source: indentation, the words around blocks, and pairs of characters.
namespace CodeStyle {

constexpr std::string_view INDENT = "  ";
constexpr int INDENT_WIDTH = INDENT.size();
constexpr std::string_view OPENING_BRACKETS = "([{";
constexpr std::string_view CLOSING_BRACKETS = ")]}";
constexpr std::string_view QUOTES = "\"'`";

constexpr bool is_one_of(char byte, std::string_view bytes) {
    return bytes.find(byte) != std::string_view::npos;
}

constexpr bool is_listed(std::string_view word, std::span<const std::string_view> words) {
    return std::ranges::find(words, word) != words.end();
}

// An ASCII letter, a digit or the underscore.
bool is_word_character(char byte);
bool is_blank(std::string_view text);
// The number of spaces that a text begins with.
int indentation(std::string_view text);

// Whether the line after this one belongs a level further in.
bool opens_block(std::string_view line);
// Whether the line is a word such as "end" with nothing after it, and so belongs a level further out.
bool is_lone_closer(std::string_view line);

// The bracket or quote that ends what this one begins.
std::optional<char> closer_for(char opener);
// Whether an opener typed between two texts should bring its closer: not before a word, and not an apostrophe.
bool pairs_between(std::string_view before, char opener, std::string_view after);

} // namespace CodeStyle
