#include "lib/net/http_answer.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace {

constexpr std::string_view LINE_END = "\r\n", HEADERS_END = "\r\n\r\n";
constexpr int REDIRECTS[] = {301, 302, 303, 307, 308};

// Takes as much as there is from the front of the text.
std::string_view take(std::string_view& text, uint64_t count) {
    const std::string_view taken = text.substr(0, count);
    text.remove_prefix(taken.size());
    return taken;
}

// Marks the answer cut short when the body ends before a size line that says the chunks are over. A size line
// without digits, or a negative one, ends the body as the last chunk would.
void unchunk(HttpAnswer& answer, std::string_view rest) {
    for (size_t line_end; (line_end = rest.find(LINE_END)) != rest.npos;) {
        const int64_t length = Text::to_i(take(rest, line_end), 16);
        if (length <= 0)
            return;
        take(rest, LINE_END.size());
        const std::string_view chunk = take(rest, length);
        answer.body += chunk;
        if (chunk.size() < static_cast<uint64_t>(length))
            break;
        take(rest, LINE_END.size());
    }
    answer.cut_short = true;
}

// Only a length written as plain decimal digits is believed.
std::optional<uint64_t> content_length(const HttpAnswer& answer) {
    const auto field = answer.headers.find("content-length");
    if (field == answer.headers.end() || field->second.empty() ||
        !std::ranges::all_of(field->second, [](char c) { return Text::is_digit(c); }))
        return std::nullopt;
    return Text::to_i(field->second);
}

} // namespace

std::optional<HttpAnswer> HttpAnswer::parse(std::string_view text) {
    const size_t split = text.find(HEADERS_END);
    if (split == text.npos || !text.starts_with("HTTP/"))
        return std::nullopt;

    HttpAnswer answer;
    const auto lines = Text::split(text.substr(0, split), LINE_END);
    if (const auto words = Text::words(lines.front()); words.size() > 1)
        answer.status = saturate<int>(Text::to_i(words[1]));
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (const size_t colon = line.find(':'); colon != line.npos)
            answer.headers[Text::downcase(line.substr(0, colon))] = Text::strip(line.substr(colon + 1));
    }

    const std::string_view body = text.substr(split + HEADERS_END.size());
    const auto encoding = answer.headers.find("transfer-encoding");
    const bool chunked =
        encoding != answer.headers.end() && Text::contains(Text::downcase(encoding->second), "chunked");
    if (chunked) {
        unchunk(answer, body);
    } else {
        answer.body = body;
        answer.cut_short = body.size() < content_length(answer).value_or(0);
    }
    return answer;
}

std::optional<std::string> HttpAnswer::redirect() const {
    const auto location = headers.find("location");
    if (std::ranges::count(REDIRECTS, status) == 0 || location == headers.end())
        return std::nullopt;
    return location->second;
}
