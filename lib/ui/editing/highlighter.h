#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The words and marks that set one programming language apart for the highlighter.
struct SourceLanguage {
    std::span<const std::string_view> keywords;
    std::span<const std::string_view> definers; // the keywords that a new name follows
    std::string_view line_comment;
    std::string_view quotes;
    std::string_view sigils;        // the bytes that begin a variable
    std::string_view name_suffixes; // the bytes that may end a name
    bool has_symbols = false;       // :name and name:
    bool has_documents = false;     // heredocs, and comments from =begin to =end
};

// What a line leaves open for the next one.
struct HighlightState {
    enum class Kind { CODE, BLOCK_COMMENT, HEREDOC, STRING };

    Kind kind = Kind::CODE;
    std::string closer; // the heredoc's name or the string's quote

    bool operator==(const HighlightState&) const = default;
};

// Colours source text a line at a time. It scans bytes and parses nothing, so it takes any text.
namespace Highlighter {

constexpr uint32_t KEYWORD = 0xFFC792EA;
constexpr uint32_t DEFINED = 0xFF82AAFF;
constexpr uint32_t STRING = 0xFFA5E075;
constexpr uint32_t COMMENT = 0xFF6B7089;
constexpr uint32_t NUMBER = 0xFFFF9E64;
constexpr uint32_t SYMBOL = 0xFF5FD7C8;
constexpr uint32_t CONSTANT = 0xFFFFCB6B;
constexpr uint32_t VARIABLE = 0xFFFF7A93;
constexpr uint32_t OPERATOR = 0xFF89DDFF;
constexpr uint32_t PLAIN = 0; // the reader's own text colour

// A piece of the scanned line, which it points into.
struct Token {
    std::string_view text;
    uint32_t color = PLAIN;

    bool operator==(const Token&) const = default;
};

struct Line {
    std::vector<Token> tokens; // None is empty, and together they are the line.
    HighlightState state_after;
};

Line scan(const SourceLanguage& language, std::string_view line, const HighlightState& state = {});

} // namespace Highlighter
