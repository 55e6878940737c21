/*
 * Measures and cuts text by walking it a character at a time. next() steps by the bytes of the
 * character it decodes and previous() checks its guess with next(), so both directions agree on
 * the borders, and the cutting functions turn counts into offsets through these two.
 */
#include "lib/base/utf8.h"

#include <algorithm>

#include <utf8proc.h>

namespace Utf8 {
namespace {

constexpr size_t LONGEST = 4;

bool is_continuation(char byte) {
    return (byte & 0xC0) == 0x80;
}

// The nearest byte before `offset` that could begin a character reaching up to it.
size_t lead_before(std::string_view text, size_t offset) {
    // Needs an offset above 0, or the subtraction wraps around.
    size_t lead = offset - 1;
    while (lead > 0 && offset - lead < LONGEST && is_continuation(text[lead]))
        --lead;
    return lead;
}

} // namespace

Character decode_multibyte(std::string_view text) {
    utf8proc_int32_t code = 0;
    const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                       static_cast<utf8proc_ssize_t>(text.size()), &code);
    // Taking one byte, not none, keeps every walk through bad text moving forward.
    if (size <= 0)
        return {U'?', text.substr(0, 1), false};
    return {static_cast<char32_t>(code), text.substr(0, size)};
}

std::string encode(char32_t code) {
    const auto point = static_cast<utf8proc_int32_t>(code);
    if (!utf8proc_codepoint_valid(point))
        return "?";
    utf8proc_uint8_t bytes[LONGEST];
    return {bytes, bytes + utf8proc_encode_char(point, bytes)};
}

bool is_valid(std::string_view text) {
    for (const Character& character : Characters(text))
        if (!character.valid)
            return false;
    return true;
}

int length(std::string_view text) {
    return column_of(text, text.size());
}

size_t offset_of(std::string_view text, int column) {
    size_t offset = 0;
    // A count of zero or less leaves the offset at 0.
    for (; column > 0 && offset < text.size(); --column)
        offset = next(text, offset);
    return offset;
}

int column_of(std::string_view text, size_t offset) {
    int column = 0;
    // An offset inside a character counts that character too: offset 1 in a two-byte character
    // gives column 1.
    for (size_t at = 0; at < std::min(offset, text.size()); at = next(text, at))
        ++column;
    return column;
}

size_t next(std::string_view text, size_t offset) {
    return std::min(offset, text.size()) + decode(text, offset).bytes.size();
}

size_t previous(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    if (offset == 0)
        return 0;
    const size_t lead = lead_before(text, offset);
    // The lead counts only if its character reaches the offset. After "a" and a stray continuation
    // byte, offset 2 finds lead 0, but next() gives 1, so the stray byte at 1 is the answer.
    return next(text, lead) >= offset ? lead : offset - 1;
}

std::string_view first(std::string_view text, int count) {
    return text.substr(0, offset_of(text, count));
}

std::string_view last(std::string_view text, int count) {
    size_t offset = text.size();
    for (; count > 0 && offset > 0; --count)
        offset = previous(text, offset);
    return text.substr(offset);
}

std::string_view from(std::string_view text, int column) {
    return text.substr(offset_of(text, column));
}

std::string_view slice(std::string_view text, int column, int count) {
    return first(from(text, column), count);
}

std::string_view fit_bytes(std::string_view text, size_t limit) {
    // Byte `limit` is the first that does not fit, and the cut goes where its character begins.
    // With a limit of 2, "a" and a two-byte character are cut to "a". The sum cannot overflow, as
    // the limit is below the size here.
    return limit >= text.size() ? text : text.substr(0, previous(text, limit + 1));
}

size_t unfinished_tail(std::string_view text) {
    if (text.empty())
        return 0;
    const size_t lead = lead_before(text, text.size());
    const size_t present = text.size() - lead;
    // The table tells a character's length from its first byte. A three-byte lead with one byte
    // after it promises 3 and has 2, so 2 is returned.
    const auto promised = static_cast<size_t>(utf8proc_utf8class[static_cast<unsigned char>(text[lead])]);
    return promised > present ? present : 0;
}

} // namespace Utf8
