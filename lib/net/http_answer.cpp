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

// How far a body goes: to where its headers say it ends, not yet there, to the close of the connection, or nowhere
// that can be told.
enum class Ending { WHOLE, UNFINISHED, AT_CLOSE, MALFORMED };

// These statuses never have a body, whatever their headers say.
constexpr bool has_no_body(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Up to the size line that says the chunks are over. A size line without digits, or a negative one, ends the body as
// the last chunk would.
Ending unchunk(std::string_view rest, std::string* body) {
    for (size_t line_end; (line_end = rest.find(LINE_END)) != rest.npos;) {
        const int64_t length = Text::to_i(take(rest, line_end), 16);
        take(rest, LINE_END.size());
        if (length <= 0)
            return Ending::WHOLE;
        const std::string_view chunk = take(rest, length);
        if (body)
            *body += chunk;
        if (chunk.size() < static_cast<uint64_t>(length))
            return Ending::UNFINISHED;
        const std::string_view after = take(rest, LINE_END.size());
        if (!LINE_END.starts_with(after))
            return Ending::MALFORMED;
        if (after.size() < LINE_END.size())
            return Ending::UNFINISHED;
    }
    return Ending::UNFINISHED;
}

// Only a length written as plain decimal digits is believed.
std::optional<uint64_t> content_length(const HttpAnswer& answer) {
    const auto field = answer.headers.find("content-length");
    if (field == answer.headers.end() || field->second.empty() ||
        !std::ranges::all_of(field->second, [](char c) { return Text::is_digit(c); }))
        return std::nullopt;
    return Text::to_i(field->second);
}

// A body in chunks is one whose last coding is chunked; no other coding can be undone here.
std::optional<bool> chunked(const HttpAnswer& answer) {
    const auto field = answer.headers.find("transfer-encoding");
    if (field == answer.headers.end())
        return false;
    const auto codings = Text::split(field->second, ",");
    if (!codings.empty() && Text::downcase(Text::strip(codings.back())) == "chunked")
        return true;
    return std::nullopt;
}

// Takes one header block from the front of the text.
std::optional<HttpAnswer> take_head(std::string_view& text) {
    const size_t split = text.find(HEADERS_END);
    if (split == text.npos || !text.starts_with("HTTP/"))
        return std::nullopt;
    HttpAnswer answer;
    const auto lines = Text::split(take(text, split), LINE_END);
    take(text, HEADERS_END.size());
    if (const auto words = Text::words(lines.front()); words.size() > 1)
        answer.status = saturate<int>(Text::to_i(words[1]));
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (const size_t colon = line.find(':'); colon != line.npos)
            answer.headers[Text::downcase(line.substr(0, colon))] = Text::strip(line.substr(colon + 1));
    }
    return answer;
}

// The final answer's head, and where its body ends; the body goes into the answer unless `keep` says not to.
std::optional<std::pair<HttpAnswer, Ending>> read(std::string_view text, bool keep) {
    auto answer = take_head(text);
    while (answer && answer->status >= 100 && answer->status < 200)
        answer = take_head(text);
    if (!answer)
        return std::nullopt;
    std::string* body = keep ? &answer->body : nullptr;
    Ending ending = Ending::AT_CLOSE;
    if (has_no_body(answer->status)) {
        ending = Ending::WHOLE;
    } else if (const auto in_chunks = chunked(*answer); !in_chunks) {
        ending = Ending::MALFORMED;
    } else if (*in_chunks) {
        ending = unchunk(text, body);
    } else if (const auto length = content_length(*answer)) {
        ending = text.size() < *length ? Ending::UNFINISHED : Ending::WHOLE;
        if (body)
            *body = text.substr(0, *length);
    } else if (body) {
        *body = text;
    }
    return std::pair(std::move(*answer), ending);
}

} // namespace

std::optional<HttpAnswer> HttpAnswer::parse(std::string_view text) {
    auto reading = read(text, true);
    if (!reading)
        return std::nullopt;
    auto& [answer, ending] = *reading;
    answer.cut_short = ending == Ending::UNFINISHED;
    answer.malformed = ending == Ending::MALFORMED;
    return std::move(answer);
}

bool HttpAnswer::ends_within(std::string_view text) {
    const auto reading = read(text, false);
    return reading && (reading->second == Ending::WHOLE || reading->second == Ending::MALFORMED);
}

std::optional<std::string> HttpAnswer::redirect() const {
    const auto location = headers.find("location");
    if (std::ranges::count(REDIRECTS, status) == 0 || location == headers.end())
        return std::nullopt;
    return location->second;
}
