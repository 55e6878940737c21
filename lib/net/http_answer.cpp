#include "lib/net/http_answer.h"

#include <algorithm>

#include "lib/base/text.h"

namespace {

constexpr std::string_view LINE_END = "\r\n", HEADERS_END = "\r\n\r\n";
// What no field line holds: a lone CR or LF, or a NUL.
constexpr std::string_view NEVER_IN_A_FIELD{"\r\n\0", 3};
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

// A size line holds the size in hexadecimal digits alone, and may go on with extensions behind a ";", which say
// nothing that matters here. Anything else, a sign, a prefix or a control character, may be read otherwise by another
// reader, and so says nothing of where the chunk ends.
std::optional<uint64_t> chunk_size(std::string_view line) {
    const size_t extensions = std::min(line.find(';'), line.size());
    if (std::ranges::any_of(line.substr(extensions), [](char c) { return c != '\t' && Text::is_control(c); }))
        return std::nullopt;
    std::string_view digits = line.substr(0, extensions);
    if (extensions < line.size())
        while (digits.ends_with(' ') || digits.ends_with('\t'))
            digits.remove_suffix(1);
    return Text::whole_number(digits, 16);
}

// Up to the size line that says the chunks are over.
Ending unchunk(std::string_view rest, std::string* body) {
    for (size_t line_end; (line_end = rest.find(LINE_END)) != rest.npos;) {
        const auto length = chunk_size(take(rest, line_end));
        take(rest, LINE_END.size());
        if (!length)
            return Ending::MALFORMED;
        if (*length == 0)
            return Ending::WHOLE;
        const std::string_view chunk = take(rest, *length);
        if (body)
            *body += chunk;
        if (chunk.size() < *length)
            return Ending::UNFINISHED;
        const std::string_view after = take(rest, LINE_END.size());
        if (!LINE_END.starts_with(after))
            return Ending::MALFORMED;
        if (after.size() < LINE_END.size())
            return Ending::UNFINISHED;
    }
    return Ending::UNFINISHED;
}

bool is_number(std::string_view text) {
    return Text::whole_number(text).has_value();
}

// How a body's length is given: by plain decimal digits, not at all, or in a way that says nothing of where the body
// ends: lengths that differ, or one that is not plain digits, such as "+5" or "5x", which another reader may take as
// a number all the same (RFC 9112, section 6.3).
struct Length {
    std::optional<uint64_t> bytes;
    bool unreadable = false;
};

Length content_length(const HttpAnswer& answer) {
    const auto field = answer.headers.find("content-length");
    if (field == answer.headers.end())
        return {};
    std::vector<std::string> lengths = Text::split_all(field->second, ",");
    for (std::string& length : lengths)
        length = Text::strip(length);
    if (!std::ranges::all_of(lengths, is_number) ||
        std::ranges::adjacent_find(lengths, std::ranges::not_equal_to{}) != lengths.end())
        return {.unreadable = true};
    return {.bytes = Text::whole_number(lengths[0])};
}

// Chunked must be the only coding: no other can be undone here, and a body with another still on it is no use.
std::optional<bool> chunked(const HttpAnswer& answer) {
    const auto field = answer.headers.find("transfer-encoding");
    if (field == answer.headers.end())
        return false;
    std::vector<std::string> codings;
    for (const std::string& coding : Text::split_all(field->second, ","))
        if (const std::string_view name = Text::strip(coding); !name.empty())
            codings.push_back(Text::downcase(name));
    if (codings == std::vector<std::string>{"chunked"})
        return true;
    return std::nullopt;
}

// A later field of the same name replaces an earlier one, except where the two together say how the body is framed:
// codings add up, and a second length that differs is kept beside the first, to be found contradicting it.
void take_header(HttpAnswer& answer, std::string name, std::string value) {
    const auto [field, added] = answer.headers.try_emplace(std::move(name), value);
    if (added)
        return;
    if (field->first == "transfer-encoding" || (field->first == "content-length" && field->second != value))
        field->second += ", " + value;
    else
        field->second = std::move(value);
}

// A field's name is a token: letters, digits and these marks, nothing else.
bool is_token(std::string_view name) {
    constexpr std::string_view MARKS = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::ranges::all_of(name, [&](char c) {
        return Text::is_letter(c) || Text::is_digit(c) || MARKS.find(c) != MARKS.npos;
    });
}

// Three digits, and nothing else; a line that may be read as two says no status.
std::optional<int> status_in(const std::string& line) {
    if (line.find_first_of(NEVER_IN_A_FIELD) != line.npos)
        return std::nullopt;
    const auto words = Text::words(line);
    if (words.size() < 2 || words[1].size() != 3)
        return std::nullopt;
    const auto status = Text::whole_number(words[1]);
    return status ? std::optional(static_cast<int>(*status)) : std::nullopt;
}

// Takes one header block from the front of the text.
std::optional<HttpAnswer> take_head(std::string_view& text) {
    const size_t split = text.find(HEADERS_END);
    if (split == text.npos || !text.starts_with("HTTP/"))
        return std::nullopt;
    HttpAnswer answer;
    const auto lines = Text::split(take(text, split), LINE_END);
    take(text, HEADERS_END.size());
    const auto status = status_in(lines.front());
    answer.status = status.value_or(0);
    answer.malformed = !status;
    // A field line is a token, a colon and the value, and holds only that field: anything else in a name (white
    // space, a NUL, a character beyond ASCII), a line without a colon, a line that begins with white space (a fold,
    // which runs on the field before) and a lone CR or LF, or a NUL, anywhere each leave unsaid which field is meant,
    // and whichever is taken, a peer that meant another would leave its framing in the body.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        answer.malformed |= colon == line.npos || !is_token(name) || line.find_first_of(NEVER_IN_A_FIELD) != line.npos;
        if (colon != line.npos)
            take_header(answer, Text::downcase(name), std::string(Text::strip(line.substr(colon + 1))));
    }
    return answer;
}

// The final answer's head, and where its body ends; the body goes into the answer unless `keep` says not to.
std::optional<std::pair<HttpAnswer, Ending>> read(std::string_view text, bool keep) {
    auto answer = take_head(text);
    // What makes an interim answer malformed leaves unsaid where the next begins, or which it is.
    bool interim_malformed = false;
    while (answer && answer->status >= 100 && answer->status < 200) {
        interim_malformed |= answer->malformed;
        answer = take_head(text);
    }
    if (!answer)
        return std::nullopt;
    answer->malformed |= interim_malformed;
    std::string* body = keep ? &answer->body : nullptr;
    Ending ending = Ending::AT_CLOSE;
    if (answer->malformed) {
        ending = Ending::MALFORMED;
    } else if (has_no_body(answer->status)) {
        ending = Ending::WHOLE;
    } else if (const auto in_chunks = chunked(*answer); !in_chunks) {
        ending = Ending::MALFORMED;
    } else if (*in_chunks) {
        ending = unchunk(text, body);
    } else if (const Length length = content_length(*answer); length.unreadable) {
        ending = Ending::MALFORMED;
    } else if (length.bytes) {
        ending = text.size() < *length.bytes ? Ending::UNFINISHED : Ending::WHOLE;
        if (body)
            *body = text.substr(0, *length.bytes);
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
