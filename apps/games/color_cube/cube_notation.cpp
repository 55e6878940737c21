/*
 * Joins moves into text with single spaces, and parses text word by word against the table of move
 * names, throwing at the first word that fails.
 */
#include "apps/games/color_cube/cube_notation.h"

#include <algorithm>

#include "lib/base/text.h"

namespace CubeNotation {

namespace {

// In the order of ParseError::Code, whose ordinal picks the message.
constexpr const char* PARSE_MESSAGES[] = {"invalid Singmaster move token", "too many moves to fit in FixedMoves"};

} // namespace

ParseError::ParseError(Code code) : Error("ParseError", PARSE_MESSAGES[ordinal(code)]), code(code) {}

std::string format(std::span<const CubeMove> moves) {
    std::string text;
    for (const CubeMove move : moves)
        text.append(text.empty() ? "" : " ").append(move.to_singmaster());
    return text;
}

size_t write_singmaster(std::span<const CubeMove> moves, std::span<char> out) {
    const std::string text = format(moves);
    if (text.size() > out.size())
        throw NotationError();
    std::ranges::copy(text, out.begin());
    return text.size();
}

std::optional<CubeMove> parse_token(std::string_view token) {
    // A token that matches no name gives the index one past the last, which from_index has to
    // answer with nothing.
    const auto* name = std::ranges::find(CubeMove::NAMES, token);
    return CubeMove::from_index(static_cast<int>(name - CubeMove::NAMES));
}

std::vector<CubeMove> parse_moves(std::string_view input) {
    std::vector<CubeMove> moves;
    for (const std::string& token : Text::words(input)) {
        // Checked before the word is read: 64 moves pass, and a 65th word throws TOO_MANY_MOVES
        // even if it is no move.
        if (count_of(moves) == MAX_PARSED_MOVES)
            throw ParseError(ParseError::Code::TOO_MANY_MOVES);
        const auto move = parse_token(token);
        if (!move)
            throw ParseError(ParseError::Code::INVALID_TOKEN);
        moves.push_back(*move);
    }
    return moves;
}

} // namespace CubeNotation
