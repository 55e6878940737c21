#pragma once

#include <map>
#include <optional>
#include <string>

// What a web server sent, from the status line of its final answer up to where its headers say the body ends, or to
// the close of the connection where they do not say. Interim answers (1xx) before it are passed over.
struct HttpAnswer {
    static constexpr int OK = 200;

    int status = 0;
    // By their names in lower case. Of two fields with the same name the later counts, but the codings of both, and
    // two lengths that differ, are joined by ", ".
    std::map<std::string, std::string> headers;
    std::string body; // unchunked, and no longer than the length the headers gave
    // The connection closed before the length the headers gave, or before a chunked body's last chunk.
    bool cut_short = false;
    // The answer cannot be read as it says, or says it in a way that another reader may take otherwise: the status is
    // not three digits or its line holds a lone CR or LF, or a NUL, a chunk's size is not hexadecimal digits or the
    // chunk runs on past it, a coding besides chunked is named, a length is not plain decimal digits or differs from
    // another, or a field line, of this answer or of an interim one before it, leaves unsaid which field it is: a name
    // that is not a token, no colon, white space at its start, or a lone CR or LF, or a NUL, in it.
    bool malformed = false;

    static std::optional<HttpAnswer> parse(std::string_view text);
    // Whether the text already holds a whole answer that says where it ends (by its length, its last chunk, or a
    // status that has no body), or one that no more bytes can set right.
    static bool ends_within(std::string_view text);

    // The location, if this is a redirect that names one.
    std::optional<std::string> redirect() const;
};
