#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/games/color_cube/cube_move.h"

// Moves as text, in Singmaster notation: "R U2 F'".
namespace CubeNotation {

constexpr int MAX_PARSED_MOVES = 64;

struct ParseError : Error {
    enum class Code { INVALID_TOKEN, TOO_MANY_MOVES };

    explicit ParseError(Code code);

    Code code;
};

// The text does not fit the caller's buffer.
struct NotationError : Error {
    NotationError() : Error("NotationError", "destination buffer is too small for notation") {}
};

std::string format(std::span<const CubeMove> moves);
// Writes the whole text, without a terminator, or nothing. Answers its length.
size_t write_singmaster(std::span<const CubeMove> moves, std::span<char> out);

std::optional<CubeMove> parse_token(std::string_view token);
std::vector<CubeMove> parse_moves(std::string_view input);

} // namespace CubeNotation
