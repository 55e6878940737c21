/*
 * Cuts a line into coloured tokens in one pass from left to right. The scanner first takes what
 * the line above left open, then asks next() for the token at start_ until the line ends, while
 * take() stores each one and moves start_ on. Whatever stays open is noted in state_ and handed
 * back with the tokens, to be passed in with the next line. The tokens point into the scanned
 * text, so it must outlive them.
 */
#include "lib/ui/editing/highlighter.h"

#include "lib/base/text.h"
#include "lib/ui/editing/code_style.h"

namespace Highlighter {
namespace {

using CodeStyle::is_listed, CodeStyle::is_one_of;
using Kind = HighlightState::Kind;

constexpr std::string_view OPERATORS = "+-*/%=<>!&|^~?";

// Every byte of a longer character counts as a letter, so no token ends inside one.
bool is_word_byte(char byte) {
    return CodeStyle::is_word_character(byte) || static_cast<unsigned char>(byte) >= 0x80;
}

// One pass over one line.
class Scanner {
public:
    Scanner(const SourceLanguage& language, std::string_view line, const HighlightState& state)
        : language_(language), line_(line), state_(state) {}

    // Runs on a temporary only, as it moves the tokens and the state out of the scanner.
    Line scan() && {
        take(carried_over());
        bool defining = false;
        while (start_ < line_.size()) {
            Match match = next();
            if (match.color == KEYWORD && is_listed(text_to(match.stop), language_.definers)) {
                // Stays set over the spaces after the keyword, so in "def area" the name "area" is
                // the token that turns DEFINED.
                defining = true;
            } else if (defining && at(start_) != ' ') {
                defining = false;
                if (match.color == PLAIN || match.color == CONSTANT)
                    match.color = DEFINED;
            }
            take(match);
        }
        return {std::move(tokens_), std::move(state_)};
    }

private:
    // The token that begins at `start_`.
    struct Match {
        size_t stop;
        uint32_t color;
    };

    // Past the end this gives a zero byte, which is no letter, digit, quote or sigil, so the tests
    // that look ahead need no bounds checks.
    char at(size_t offset) const { return offset < line_.size() ? line_[offset] : '\0'; }
    char previous() const { return start_ > 0 ? line_[start_ - 1] : '\0'; }
    std::string_view text_to(size_t stop) const { return line_.substr(start_, stop - start_); }

    void take(Match match) {
        // carried_over() answers an empty match when nothing was open; dropping it keeps empty
        // tokens out of the result.
        if (match.stop == start_)
            return;
        // Plain neighbours lie side by side in the line, so the last token's view is stretched to
        // the new end instead of adding another.
        if (match.color == PLAIN && !tokens_.empty() && tokens_.back().color == PLAIN)
            tokens_.back().text = {tokens_.back().text.data(), line_.data() + match.stop};
        else
            tokens_.push_back({text_to(match.stop), match.color});
        start_ = match.stop;
    }

    // The beginning of the line that belongs to what the line above left open.
    Match carried_over() {
        switch (state_.kind) {
        case Kind::CODE:
            if (!language_.has_documents || !line_.starts_with("=begin"))
                break;
            state_.kind = Kind::BLOCK_COMMENT;
            return {line_.size(), COMMENT};
        case Kind::BLOCK_COMMENT:
            // The closing line is still coloured as a comment; only the line after it starts as
            // code.
            if (line_.starts_with("=end"))
                state_ = {};
            return {line_.size(), COMMENT};
        case Kind::HEREDOC:
            if (Text::strip(line_) == state_.closer)
                state_ = {};
            return {line_.size(), STRING};
        case Kind::STRING: {
            // The quote is copied before the state is cleared, which would empty the closer.
            // string_from() sets the state again if the string does not end on this line either.
            const char quote = state_.closer.front();
            state_ = {};
            return string_from(0, quote);
        }
        }
        return {0, PLAIN};
    }

    // The order of the tests matters: a heredoc must be tried before "<" passes as an operator,
    // and a number before a word, because digits are word bytes too. The language's line_comment
    // must not be empty, since every text starts with an empty one.
    Match next() {
        const char byte = at(start_);
        if (line_.substr(start_).starts_with(language_.line_comment))
            return {line_.size(), COMMENT};
        if (is_one_of(byte, language_.quotes))
            return string_from(start_ + 1, byte);
        if (starts_heredoc())
            return heredoc_opener();
        if (Text::is_digit(byte))
            return number();
        if (starts_symbol())
            return {name_end(start_ + 1), SYMBOL};
        if (is_one_of(byte, language_.sigils))
            return {name_end(start_ + (at(start_ + 1) == byte ? 2 : 1)), VARIABLE};
        if (is_word_byte(byte))
            return word();
        return {start_ + 1, is_one_of(byte, OPERATORS) ? OPERATOR : PLAIN};
    }

    size_t name_end(size_t offset) const {
        while (is_word_byte(at(offset)))
            ++offset;
        return offset;
    }

    Match string_from(size_t offset, char quote) {
        // A backslash takes the next byte with it, so an escaped quote does not end the string.
        // The offset may step past the end after a final backslash, so the line's size is returned
        // instead.
        for (; offset < line_.size(); offset += line_[offset] == '\\' ? 2 : 1)
            if (line_[offset] == quote)
                return {offset + 1, STRING};
        state_ = {Kind::STRING, {quote}};
        return {line_.size(), STRING};
    }

    size_t heredoc_name_start() const {
        // The name begins at offset 2 in "<<TEXT" and at 3 in "<<~TEXT", plus one if it is quoted.
        const size_t offset = start_ + (is_one_of(at(start_ + 2), "~-") ? 3 : 2);
        return is_one_of(at(offset), language_.quotes) ? offset + 1 : offset;
    }

    bool starts_heredoc() const {
        if (!language_.has_documents || at(start_) != '<' || at(start_ + 1) != '<')
            return false;
        // Asking for a capital or an underscore keeps "list <<item" an operator.
        const char initial = at(heredoc_name_start());
        return Text::is_upper(initial) || initial == '_';
    }

    Match heredoc_opener() {
        const size_t name = heredoc_name_start();
        const size_t stop = name_end(name);
        // The rest of this line is still scanned as code; the state takes effect on the next line.
        state_ = {Kind::HEREDOC, std::string(line_.substr(name, stop - name))};
        return {is_one_of(at(stop), language_.quotes) ? stop + 1 : stop, STRING};
    }

    Match number() const {
        size_t stop = name_end(start_);
        // A dot belongs to the number only before a digit: "1.5" is one token, while "1..5" and
        // "3.times" stop after the first digit.
        while (at(stop) == '.' && Text::is_digit(at(stop + 1)))
            stop = name_end(stop + 1);
        return {stop, NUMBER};
    }

    // Not the colons of A::B, nor that of a ? b : c.
    bool starts_symbol() const {
        const char initial = at(start_ + 1);
        return language_.has_symbols && at(start_) == ':' && is_word_byte(initial) && !Text::is_digit(initial) &&
               previous() != ':' && !is_word_byte(previous());
    }

    Match word() const {
        size_t stop = name_end(start_);
        if (is_one_of(at(stop), language_.name_suffixes))
            ++stop;
        if (language_.has_symbols && at(stop) == ':' && at(stop + 1) != ':')
            return {stop + 1, SYMBOL};
        // After a dot a keyword is a method's name, as "end" in "range.end", and is not coloured
        // as one.
        if (previous() != '.' && is_listed(text_to(stop), language_.keywords))
            return {stop, KEYWORD};
        return {stop, Text::is_upper(at(start_)) ? CONSTANT : PLAIN};
    }

    const SourceLanguage& language_;
    std::string_view line_;
    HighlightState state_;
    size_t start_ = 0;
    std::vector<Token> tokens_;
};

} // namespace

Line scan(const SourceLanguage& language, std::string_view line, const HighlightState& state) {
    return Scanner(language, line, state).scan();
}

} // namespace Highlighter
