/*
 * Takes a web address apart into its page and its key=value pieces, and builds one that carries a
 * program. To read, parameter() finds and percent-decodes one value, which program() then decodes
 * from base64url and tidies, and file_name() reduces to plain characters. The name goes through
 * safe_name() both when an address is built and when it is read, since an address may come from
 * anywhere.
 */
#include "lib/live/share_address.h"

#include <algorithm>

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/live/base64url.h"

namespace {

// A "+" stays what it is, since the standard base64 alphabet has one.
std::string percent_decoded(std::string_view text) {
    const auto hex_at = [&](size_t at) { return at < text.size() && Text::digit_value(text[at]) < 16; };
    std::string bytes;
    for (size_t at = 0; at < text.size(); ++at) {
        // A "%" without two hex digits after it is kept as it is: "%41" gives "A", but "100%"
        // stays "100%".
        if (text[at] == '%' && hex_at(at + 1) && hex_at(at + 2)) {
            bytes += static_cast<char>(Text::to_i(text.substr(at + 1, 2), 16));
            at += 2;
        } else {
            bytes += text[at];
        }
    }
    return bytes;
}

std::string plain_text(std::string_view bytes) {
    // The pairs go first: otherwise the "\r" of a "\r\n" would become a second line feed below.
    std::string text = Text::replace_all(Text::replace_all(bytes, "\r\n", "\n"), "\t", "  ");
    std::ranges::replace(text, '\r', '\n');
    std::erase_if(text, [](char byte) { return byte != '\n' && Text::is_control(byte); });
    return text;
}

std::string safe_name(std::string_view wanted) {
    std::string name;
    for (const char byte : wanted) {
        // A dot counts only after a kept byte, so "../a.rb" becomes "a.rb". What is over
        // NAME_BYTES is dropped.
        const bool allowed = Text::is_letter(byte) || Text::is_digit(byte) || byte == '_' || byte == '-' ||
                             (byte == '.' && !name.empty());
        if (allowed && name.size() < ShareAddress::NAME_BYTES)
            name += byte;
    }
    return name.empty() ? std::string(ShareAddress::DEFAULT_NAME) : name;
}

} // namespace

ShareAddress ShareAddress::carrying(std::string_view page, std::string_view name, std::string_view program) {
    return ShareAddress(fmt::format("{}#code={}&name={}", page, Base64Url::encode(program), safe_name(name)));
}

std::string ShareAddress::page() const {
    return text_.substr(0, text_.find_first_of("?#"));
}

std::string ShareAddress::parameter(std::string_view key) const {
    for (size_t separator = text_.find_first_of("?#"); separator != std::string::npos;) {
        const size_t start = separator + 1;
        // With no separator left this is npos, so the piece runs to the end of the text and the
        // loop stops.
        separator = text_.find_first_of("?#&", start);
        const std::string_view piece = std::string_view(text_).substr(start, separator - start);
        // The "=" must follow the key at once, so "codec=1" is no value of "code".
        if (piece.starts_with(key) && piece.substr(key.size()).starts_with('='))
            return percent_decoded(piece.substr(key.size() + 1));
    }
    return "";
}

std::optional<std::string> ShareAddress::program() const {
    const std::string encoded = parameter("code");
    std::string text = Base64Url::is_valid(encoded) ? plain_text(Base64Url::decode(encoded)) : "";
    // The check comes after the tidying, so a program of nothing but dropped bytes counts as none.
    if (text.empty() || !Utf8::is_valid(text))
        return std::nullopt;
    return text;
}

std::string ShareAddress::file_name() const {
    return safe_name(parameter("name"));
}
