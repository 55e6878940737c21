/*
 * Packs a chess piece into a single byte that can be compared and hashed as it is. The colours are
 * 8 and 16, above the three bits of the kind, so an or joins the two and a mask parts them: a
 * black pawn is 16 | 1 = 17.
 */
#pragma once

#include <cstdint>

enum class ChessColor : uint8_t { WHITE = 8, BLACK = 16 };
enum class ChessKind : uint8_t { NONE, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING };

constexpr ChessColor opponent_color(ChessColor color) {
    return color == ChessColor::WHITE ? ChessColor::BLACK : ChessColor::WHITE;
}

// What stands on a square, in one byte: a colour bit and a kind, or nothing.
class ChessPiece {
public:
    constexpr ChessPiece() = default;
    constexpr ChessPiece(ChessColor color, ChessKind kind)
        : code_(static_cast<uint8_t>(color) | static_cast<uint8_t>(kind)) {}

    constexpr uint8_t code() const { return code_; }
    constexpr ChessKind kind() const { return static_cast<ChessKind>(code_ & KIND_BITS); }
    constexpr bool is_empty() const { return code_ == 0; }
    // An empty square has neither colour bit, so it belongs to no side.
    constexpr bool belongs_to(ChessColor color) const { return code_ & static_cast<uint8_t>(color); }

    constexpr bool operator==(const ChessPiece&) const = default;

private:
    static constexpr uint8_t KIND_BITS = 7;

    uint8_t code_ = 0;
};
