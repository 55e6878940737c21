/*
 * Finds the lines of a function definition by scanning the text, without a full parser. The
 * constructor records where lines start, and the line methods cut views out of the text by that
 * table, so a view must not outlive its object. definition_at walks forward token by token to the
 * end of the definition, so that brackets in comments and literals don't count, and then goes up
 * over the head and the comment.
 */
#include "tools/xray/writer/source_file.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace {

bool is_one_of(char byte, std::string_view bytes) {
    return bytes.find(byte) != bytes.npos;
}

} // namespace

SourceFile::SourceFile(std::string text) : text_(std::move(text)) {
    // Gives the last line an end like the others. An "a" and a "b" on two lines have the starts 0,
    // 2 and 4.
    if (!text_.ends_with('\n'))
        text_ += '\n';
    for (size_t at = 0; at < text_.size(); ++at)
        if (text_[at] == '\n')
            line_starts_.push_back(at + 1);
}

std::optional<SourceFile::Definition> SourceFile::definition_at(int name_line) const {
    const size_t end = end_of_definition(line_starts_.at(name_line - 1));
    // "= default;" passes as a definition; a plain declaration or "= delete;" does not.
    if (text_[end] == ';' && !std::string_view(text_).substr(0, end).ends_with("default"))
        return std::nullopt;
    // First up over the head, then over the comment. A comment line ends the first loop, as it
    // holds no code.
    int line = name_line;
    while (line > 1 && continues_on_next_line(line - 1))
        --line;
    int first_line = line;
    while (first_line > 1 && stripped_line(first_line - 1).starts_with("//"))
        --first_line;
    const auto last_line = std::ranges::upper_bound(line_starts_, end) - line_starts_.begin();
    return Definition{first_line, line, static_cast<int>(last_line)};
}

std::string_view SourceFile::lines(int first, int last) const {
    const size_t start = line_starts_.at(first - 1);
    return std::string_view(text_).substr(start, line_starts_.at(last) - 1 - start);
}

int SourceFile::line_beginning(std::string_view beginning) const {
    for (int number = 1; number < count_of(line_starts_); ++number)
        if (stripped_line(number).starts_with(beginning))
            return number;
    return 1;
}

std::string_view SourceFile::stripped_line(int number) const {
    return Text::strip(lines(number, number));
}

// As a template's head does, or a result type that has a line to itself.
bool SourceFile::continues_on_next_line(int number) const {
    const std::string_view line = stripped_line(number);
    // A remark at the end would hide the code's last byte.
    const std::string_view code = Text::rstrip(line.substr(0, line.find("//")));
    return !code.empty() && code.front() != '#' && !is_one_of(code.back(), ";{}:");
}

// The body's closing brace, or the semicolon of "= default;". The braces of a member's initialiser are followed by a
// comma or by the body.
size_t SourceFile::end_of_definition(size_t from) const {
    int depth = 0;
    for (size_t at = from; at < text_.size(); at = after_token(at)) {
        const char byte = text_[at];
        depth += is_one_of(byte, "({[") - is_one_of(byte, ")}]");
        if (depth > 0 || !is_one_of(byte, ";}"))
            continue;
        // In "A() : a{1}, b{2} {}" a comma follows the first closing brace and the body the
        // second, so the third is the end.
        const std::string_view rest = Text::lstrip(std::string_view(text_).substr(at + 1));
        if (byte == ';' || !(rest.starts_with(',') || rest.starts_with('{')))
            return at;
    }
    return text_.size() - 1;
}

// A comment, a literal or a number counts as one token, and so does any other byte.
size_t SourceFile::after_token(size_t at) const {
    const std::string_view rest = std::string_view(text_).substr(at);
    const auto after = [&](std::string_view closer, size_t from) {
        // Without a closer this lies past the end of the text, which ends the caller's loop.
        return at + std::min(rest.find(closer, from), rest.size()) + closer.size();
    };
    if (rest.starts_with("//"))
        return after("\n", 2);
    if (rest.starts_with("/*"))
        return after("*/", 2);
    // Comes before the plain quotes, as a backslash escapes nothing here. What opens with R"x(
    // closes with )x".
    if (rest.starts_with("R\""))
        return after(")" + std::string(rest.substr(2, rest.find('(') - 2)) + '"', 2);
    // The search always finds a stop, since the text ends in a line feed.
    if (Text::is_digit(rest.front())) // Its apostrophes only group digits.
        return at + rest.find_first_not_of("0123456789ABCDEFabcdefx'");
    if (!is_one_of(rest.front(), "\"'"))
        return at + 1;
    // A backslash takes the next byte along, so an escaped quote does not close the literal.
    size_t end = 1;
    while (end < rest.size() && rest[end] != rest.front())
        end += rest[end] == '\\' ? 2 : 1;
    return at + end + 1;
}
