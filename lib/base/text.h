#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Operations on text, with the rules that Ruby's String has for them. Widths count characters.
namespace Text {

constexpr bool is_space(char32_t code) {
    return code == ' ' || (code >= '\t' && code <= '\r');
}

constexpr bool is_control(char32_t code) {
    return code < ' ' || code == 0x7F;
}

constexpr bool is_digit(char32_t code) {
    return code >= '0' && code <= '9';
}

constexpr bool is_upper(char32_t code) {
    return code >= 'A' && code <= 'Z';
}

constexpr bool is_lower(char32_t code) {
    return code >= 'a' && code <= 'z';
}

constexpr bool is_letter(char32_t code) {
    return is_upper(code) || is_lower(code);
}

// A digit's value in bases up to 36; 36 for any other character.
constexpr int digit_value(char32_t code) {
    if (is_digit(code))
        return static_cast<int>(code - '0');
    return is_letter(code) ? static_cast<int>((code | 0x20) - 'a') + 10 : 36;
}

constexpr bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The pieces between separators, without the empty ones at the end.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// Every piece between separators: always one more than there are separators.
std::vector<std::string> split_all(std::string_view text, std::string_view separator);
// The runs of characters between white space.
std::vector<std::string> words(std::string_view text);

template <typename Pieces>
std::string join(const Pieces& pieces, std::string_view separator) {
    std::string joined;
    std::string_view gap;
    for (const auto& piece : pieces) {
        joined.append(gap).append(piece);
        gap = separator;
    }
    return joined;
}

std::string_view lstrip(std::string_view text);
std::string_view rstrip(std::string_view text);
std::string_view strip(std::string_view text);

// The sign and digits of the integer that the text begins with, as to_i reads them: after white space and a prefix
// of the base, with underscores between digits, leading zeros dropped. No digits where there is no integer or it is 0.
struct IntegerDigits {
    bool negative = false;
    std::string digits;
};
IntegerDigits integer_digits(std::string_view text, int base = 10);

// The integer that the text begins with, after white space; 0 if there is none. It saturates.
int64_t to_i(std::string_view text, int base = 10);
// The number that the whole text writes in digits of the base, and in nothing else: no sign, prefix, white space or
// underscore. None for an empty text. It saturates.
std::optional<uint64_t> whole_number(std::string_view text, int base = 10);

std::string upcase(std::string_view text);
std::string downcase(std::string_view text);
std::string capitalize(std::string_view text);

std::string replace_all(std::string_view text, std::string_view part, std::string_view replacement);
std::string repeat(std::string_view text, int times);
std::string ljust(std::string_view text, int width, char padding = ' ');
std::string rjust(std::string_view text, int width, char padding = ' ');

// "1 file", "2 files".
std::string counted(int64_t count, std::string_view noun);

// Whether an escaped text keeps its line feeds: a text whose lines are meant keeps them, a name or a message put into a
// line of the system's own does not.
enum class LineFeeds { ESCAPED, KEPT };

// The text with its control characters written out ("\n", "\e", "\x01", "\u0085"), and so the characters that change
// how text reads without being seen ("\u202E", "\u200B", "\u2028", "\u{E0041}"), and its bytes that are not
// UTF-8 as "\xFF", so that a name or a message from a disk, a program or a peer can neither begin a line of its own
// nor steer the terminal that shows it. Every other character, a backslash too, stays as it is.
std::string escaped(std::string_view text, LineFeeds line_feeds = LineFeeds::ESCAPED);

} // namespace Text
