/*
 * Splits, strips, pads, parses, recases and escapes text that may hold broken UTF-8. Splitting
 * rests on split_all, whose pieces split trims and replace_all joins again. to_i converts the
 * digits that integer_digits picks out of the start of a text, while whole_number accepts a text
 * entirely or not at all. Recasing and escaping walk the text by characters and treat invalid
 * bytes apart. The strip functions answer views into the caller's text, which must outlive them.
 */
#include "lib/base/text.h"

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <utf8proc.h>

#include "lib/base/utf8.h"

namespace Text {
namespace {

bool is_stripped(char byte) {
    return byte == '\0' || is_space(byte);
}

// The second set of control characters, and the characters that steer text without being seen: a right-to-left
// override or a zero-width space in a name would make a log line read as something else, and a line or paragraph
// separator would begin a line of its own.
bool is_invisible(char32_t code) {
    // Settled without a table lookup. Codes below 0x80 answer false here, since escaped has
    // already tested them with is_control.
    if (code < 0xA0)
        return code >= 0x80;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return true;
    default: return false;
    }
}

// Each character maps to exactly one other, though its encoded length may change, so the reserved
// size is only an estimate. Invalid bytes pass through unchanged.
std::string map_characters(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    std::string mapped;
    mapped.reserve(text.size());
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        if (character.valid)
            mapped += Utf8::encode(map(static_cast<utf8proc_int32_t>(character.code)));
        else
            mapped += character.bytes;
    }
    return mapped;
}

std::string padding_for(std::string_view text, int width, char padding) {
    // Taking the larger of the two keeps the difference from going negative: a text of 3
    // characters gets 2 of padding at width 5 and none at width 2.
    const int length = Utf8::length(text);
    return std::string(std::max(width, length) - length, padding);
}

} // namespace

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    auto pieces = split_all(text, separator);
    // Only the end is trimmed: "a,,b,," gives "a", "" and "b". An empty text, a single empty piece
    // in split_all, gives no pieces at all.
    while (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

std::vector<std::string> split_all(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at 0 forever, so it is ruled out first and the whole text
    // becomes one piece.
    for (size_t end; !separator.empty() && (end = text.find(separator)) != std::string_view::npos;) {
        pieces.emplace_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> found;
    // The loop ends only when nothing but white space is left. Otherwise start stands on a word's
    // first byte, so each round moves on and no word is empty.
    for (auto end = text.begin();;) {
        const auto start = std::find_if_not(end, text.end(), is_space);
        if (start == text.end())
            return found;
        end = std::find_if(start, text.end(), is_space);
        found.emplace_back(start, end);
    }
}

std::string_view lstrip(std::string_view text) {
    while (!text.empty() && is_stripped(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view rstrip(std::string_view text) {
    while (!text.empty() && is_stripped(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view strip(std::string_view text) {
    return lstrip(rstrip(text));
}

IntegerDigits integer_digits(std::string_view text, int base) {
    IntegerDigits integer;
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    integer.negative = text.starts_with('-');
    if (integer.negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    if (base == 10 && (text.starts_with("0d") || text.starts_with("0D")))
        text.remove_prefix(2);

    // An underscore counts only straight after a digit, so "1_2" gives "12" but "1__2" stops at
    // "1".
    bool after_digit = false;
    for (const char byte : text) {
        const int digit = digit_value(byte);
        if (digit >= base && !(byte == '_' && after_digit))
            break;
        after_digit = digit < base;
        // A zero is kept only once another digit stands before it: "007" gives "7", "100" stays
        // whole, and "0" leaves no digits.
        if (after_digit && (digit > 0 || !integer.digits.empty()))
            integer.digits += byte;
    }
    return integer;
}

int64_t to_i(std::string_view text, int base) {
    using Limits = std::numeric_limits<int64_t>;
    const auto [negative, digits] = integer_digits(text, base);
    int64_t number = 0;
    // Digits of a negative number are subtracted as they come, "-42" going through -4 to -42. The
    // lowest int64_t is thus reached exactly, though its positive counterpart would not fit.
    for (const char byte : digits) {
        const int digit = digit_value(byte);
        if (__builtin_mul_overflow(number, base, &number) ||
            __builtin_add_overflow(number, negative ? -digit : digit, &number))
            return negative ? Limits::min() : Limits::max();
    }
    return number;
}

std::optional<uint64_t> whole_number(std::string_view text, int base) {
    if (text.empty())
        return std::nullopt;
    uint64_t number = 0;
    for (const char byte : text) {
        const int digit = digit_value(byte);
        if (digit >= base)
            return std::nullopt;
        // Reading goes on after an overflow, because a later character that is no digit must still
        // give none. Further digits overflow again and keep the number at the maximum.
        if (__builtin_mul_overflow(number, base, &number) || __builtin_add_overflow(number, digit, &number))
            number = std::numeric_limits<uint64_t>::max();
    }
    return number;
}

std::string upcase(std::string_view text) {
    return map_characters(text, utf8proc_toupper);
}

std::string downcase(std::string_view text) {
    return map_characters(text, utf8proc_tolower);
}

std::string capitalize(std::string_view text) {
    return upcase(Utf8::first(text, 1)) + downcase(Utf8::from(text, 1));
}

std::string replace_all(std::string_view text, std::string_view part, std::string_view replacement) {
    // Replacements are not searched again, and matches do not overlap: "aaa" with "aa" replaced by
    // "b" gives "ba". An empty part leaves the text unchanged.
    return join(split_all(text, part), replacement);
}

// Zero or negative times give an empty text.
std::string repeat(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

std::string ljust(std::string_view text, int width, char padding) {
    return std::string(text) + padding_for(text, width, padding);
}

std::string rjust(std::string_view text, int width, char padding) {
    return padding_for(text, width, padding).append(text);
}

std::string counted(int64_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

std::string escaped(std::string_view text, LineFeeds line_feeds) {
    std::string shown;
    shown.reserve(text.size());
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        const char32_t code = character.code;
        // The order of the cases matters: a kept line feed must be caught before is_control, which
        // would write it out.
        if (!character.valid) {
            shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(character.bytes.front()));
        } else if (code == '\n' && line_feeds == LineFeeds::KEPT) {
            shown += '\n';
        } else if (is_control(code)) {
            switch (code) {
            case '\0': shown += "\\0"; break;
            case '\t': shown += "\\t"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            case 0x1B: shown += "\\e"; break;
            default: shown += fmt::format("\\x{:02X}", static_cast<uint32_t>(code));
            }
        } else if (is_invisible(code)) {
            shown += code > 0xFFFF ? fmt::format("\\u{{{:X}}}", static_cast<uint32_t>(code))
                                   : fmt::format("\\u{:04X}", static_cast<uint32_t>(code));
        } else {
            shown += character.bytes;
        }
    }
    return shown;
}

} // namespace Text
