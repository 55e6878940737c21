#pragma once

#include <optional>
#include <vector>

#include "apps/games/chess/chess_piece.h"
#include "apps/games/chess/chess_square.h"

// One chess move. The flags come from move generation, and playing the move goes by them.
struct ChessMove {
    int from = 0;
    int to = 0;
    ChessKind promo = ChessKind::NONE;
    bool capture = false;
    bool castling = false;
    bool en_passant = false;

    bool operator==(const ChessMove&) const = default;

    bool same_squares(const ChessMove& other) const {
        return from == other.from && to == other.to && promo == other.promo;
    }

    // A pawn taken en passant stands beside its captor, not on the square that the captor goes to.
    std::optional<int> captured_square() const {
        if (!capture)
            return std::nullopt;
        return en_passant ? ChessSquare::at(ChessSquare::file(to), ChessSquare::rank(from)) : to;
    }

    // The rook's share of castling: from its corner to the square that the king passes over.
    std::optional<ChessMove> rook_move() const {
        if (!castling)
            return std::nullopt;
        const int corner = ChessSquare::at(to > from ? ChessSquare::SIDE - 1 : 0, ChessSquare::rank(from));
        return ChessMove{corner, (from + to) / 2};
    }
};

using ChessMoves = std::vector<ChessMove>;
