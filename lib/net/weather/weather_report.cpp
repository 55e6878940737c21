#include "lib/net/weather/weather_report.h"

#include <fmt/core.h>

#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"

namespace WeatherReport {
namespace {

constexpr std::string_view LINE_START = R"(<div class="term-container">)", LINE_END = "</div>", CODE_START = "&#";

bool is_address_letter(unsigned char byte) {
    return Text::is_digit(byte) || Text::is_letter(byte) || byte == ',' || byte == '-' || byte == '.';
}

std::string in_address(std::string_view text) {
    std::string encoded;
    for (const unsigned char byte : text) {
        if (is_address_letter(byte))
            encoded += static_cast<char>(byte);
        else
            encoded += byte == ' ' ? "+" : fmt::format("%{:02X}", byte);
    }
    return encoded;
}

// "km&#47;h" is "km/h". A reference that is never closed stays as it is.
std::string without_character_codes(std::string_view text) {
    const auto pieces = Text::split(text, CODE_START);
    std::string plain = pieces.empty() ? "" : pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        if (const size_t end = piece.find(';'); end != piece.npos)
            plain.append(Utf8::encode(saturate<uint32_t>(Text::to_i(piece)))).append(piece.substr(end + 1));
        else
            plain.append(CODE_START).append(piece);
    }
    return plain;
}

} // namespace

std::string address(std::string_view place, std::string_view format) {
    return fmt::format("http://{}/{}?format={}", HOST, in_address(place), in_address(format));
}

std::string line(std::string_view body) {
    const size_t start = body.find(LINE_START);
    if (start == body.npos)
        return std::string(Text::strip(body));
    body.remove_prefix(start + LINE_START.size());
    return std::string(Text::strip(without_character_codes(body.substr(0, body.find(LINE_END)))));
}

} // namespace WeatherReport
