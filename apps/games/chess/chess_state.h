#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "apps/games/chess/chess_move.h"

// One chess position with its rules. It is a small value: a move is tried on a copy.
class ChessState {
public:
    enum class Status : uint8_t { IN_PLAY, CHECK, CHECKMATE, STALEMATE, DRAW_50_MOVE };

    static constexpr uint8_t CASTLE_WHITE_KINGSIDE = 1, CASTLE_WHITE_QUEENSIDE = 2;
    static constexpr uint8_t CASTLE_BLACK_KINGSIDE = 4, CASTLE_BLACK_QUEENSIDE = 8, CASTLE_ALL = 15;

    // One of the four ways to castle.
    struct Castling {
        uint8_t right;
        int king_from;
        int king_to;
        int corner;
    };
    static constexpr Castling CASTLINGS[] = {{CASTLE_WHITE_KINGSIDE, 4, 6, 7},
                                             {CASTLE_WHITE_QUEENSIDE, 4, 2, 0},
                                             {CASTLE_BLACK_KINGSIDE, 60, 62, 63},
                                             {CASTLE_BLACK_QUEENSIDE, 60, 58, 56}};

    // Everything that makes a position.
    struct Snapshot {
        std::array<ChessPiece, ChessSquare::COUNT> board{};
        ChessColor turn = ChessColor::WHITE;
        uint8_t castling = 0;
        std::optional<int> en_passant; // the square that a pawn has just passed over
        uint16_t halfmove_clock = 0;
        uint16_t fullmove_number = 1;
        Status status = Status::IN_PLAY;

        bool operator==(const Snapshot&) const = default;
    };

    // The start position.
    ChessState();
    // Any position, taken unchecked.
    explicit ChessState(const Snapshot& snapshot) : fields_(snapshot) {}

    const Snapshot& snapshot() const { return fields_; }
    ChessPiece at(int square) const { return fields_.board[square]; }
    ChessColor turn() const { return fields_.turn; }
    uint8_t castling() const { return fields_.castling; }
    std::optional<int> en_passant() const { return fields_.en_passant; }
    Status status() const { return fields_.status; }
    bool terminal() const { return status() != Status::IN_PLAY && status() != Status::CHECK; }
    bool fifty_moves_passed() const { return fields_.halfmove_clock >= 100; }
    uint32_t state_hash() const;

    std::optional<int> find_king(ChessColor color) const;
    bool in_check(ChessColor color) const;
    ChessMoves legal_moves() const;
    bool has_legal_move() const;

    // The position after a move that is trusted to be legal. The status is left as it was.
    ChessState after(const ChessMove& move) const;
    // Plays the legal move that has these squares and this promotion, and answers whether there is one.
    bool apply_move(const ChessMove& move);
    Status update_status();

private:
    void apply_move_unchecked(const ChessMove& move);
    void move_piece(const ChessMove& move);
    bool keeps_king_safe(const ChessMove& move) const { return !after(move).in_check(turn()); }

    Snapshot fields_;
};
