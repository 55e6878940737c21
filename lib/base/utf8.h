#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// Characters in UTF-8 text that may be invalid. A bad byte is one character, which reads as "?" and is kept as it is.
// A column counts characters and an offset counts bytes; both are cut to the text, so nothing here raises.
namespace Utf8 {

struct Character {
    char32_t code = 0;
    std::string_view bytes;
    bool valid = true;
};

Character decode_multibyte(std::string_view text);

// The character that begins at an offset; at the end of the text, one without bytes.
inline Character decode(std::string_view text, size_t offset = 0) {
    if (offset >= text.size())
        return {};
    const auto lead = static_cast<unsigned char>(text[offset]);
    return lead < 0x80 ? Character{lead, {&text[offset], 1}} : decode_multibyte(text.substr(offset));
}

// "?" for a surrogate or a number beyond Unicode.
std::string encode(char32_t code);

// A text's characters, for a range-based for loop.
class Characters {
public:
    explicit Characters(std::string_view text) : rest_(text), current_(decode(text)) {}

    Characters begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }
    const Character& operator*() const { return current_; }
    bool operator==(std::default_sentinel_t) const { return rest_.empty(); }
    void operator++() {
        rest_.remove_prefix(current_.bytes.size());
        current_ = decode(rest_);
    }

private:
    std::string_view rest_;
    Character current_;
};

bool is_valid(std::string_view text);
int length(std::string_view text);
size_t offset_of(std::string_view text, int column);
int column_of(std::string_view text, size_t offset);

// The offsets at which the neighbouring characters begin.
size_t next(std::string_view text, size_t offset);
size_t previous(std::string_view text, size_t offset);

std::string_view first(std::string_view text, int count);
std::string_view last(std::string_view text, int count);
std::string_view from(std::string_view text, int column);
std::string_view slice(std::string_view text, int column, int count);

// The longest beginning that fits a number of bytes and does not end inside a character.
std::string_view fit_bytes(std::string_view text, size_t limit);

// How many bytes at the end begin a character whose rest has not arrived yet.
size_t unfinished_tail(std::string_view text);

} // namespace Utf8
