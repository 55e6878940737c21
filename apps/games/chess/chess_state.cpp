/*
 * Keeps a chess position and plays moves on it. Pseudo-legal moves come from ChessMovement, and
 * each is tried on a copy through after and dropped if the mover's king ends up attacked.
 * apply_move plays a match from the legal moves and then updates the status. after leaves the
 * status alone, because update_status itself looks for legal moves through after and would
 * recurse.
 */
#include "apps/games/chess/chess_state.h"

#include <algorithm>
#include <cstdlib>

#include "apps/games/chess/chess_movement.h"
#include "lib/base/fnv1a.h"
#include "lib/base/numbers.h"

using enum ChessColor;
using enum ChessKind;

ChessState::ChessState() {
    constexpr ChessKind BACK_RANK[] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int file = 0; file < ChessSquare::SIDE; ++file) {
        fields_.board[ChessSquare::at(file, 0)] = {WHITE, BACK_RANK[file]};
        fields_.board[ChessSquare::at(file, 1)] = {WHITE, PAWN};
        fields_.board[ChessSquare::at(file, 6)] = {BLACK, PAWN};
        fields_.board[ChessSquare::at(file, 7)] = {BLACK, BACK_RANK[file]};
    }
    fields_.castling = CASTLE_ALL;
}

// Leaves out both counters and the status, so the same position reached by different routes hashes
// alike. A missing en passant square goes in as 0xFF, which is no square of the board.
uint32_t ChessState::state_hash() const {
    Fnv1a hash;
    for (const ChessPiece piece : fields_.board)
        hash.add(piece.code());
    hash.add(ordinal(turn()));
    hash.add(castling());
    hash.add(en_passant().value_or(0xFF));
    return hash.value();
}

std::optional<int> ChessState::find_king(ChessColor color) const {
    for (int square = 0; square < ChessSquare::COUNT; ++square) {
        if (at(square) == ChessPiece{color, KING})
            return square;
    }
    return std::nullopt;
}

bool ChessState::in_check(ChessColor color) const {
    const auto king = find_king(color);
    // A board without a king of this colour counts as not in check.
    return king && ChessMovement::square_attacked(*this, *king, opponent_color(color));
}

ChessMoves ChessState::legal_moves() const {
    ChessMoves moves = ChessMovement::generate_pseudo_legal_moves(*this);
    std::erase_if(moves, [this](const ChessMove& move) { return !keeps_king_safe(move); });
    return moves;
}

bool ChessState::has_legal_move() const {
    return std::ranges::any_of(ChessMovement::generate_pseudo_legal_moves(*this),
                               [this](const ChessMove& move) { return keeps_king_safe(move); });
}

ChessState ChessState::after(const ChessMove& move) const {
    ChessState next = *this;
    next.apply_move_unchecked(move);
    return next;
}

bool ChessState::apply_move(const ChessMove& move) {
    for (const ChessMove& legal : legal_moves()) {
        if (legal.same_squares(move)) {
            // The generated move is played rather than the caller's, so its capture details do not
            // depend on what the caller filled in.
            apply_move_unchecked(legal);
            update_status();
            return true;
        }
    }
    return false;
}

ChessState::Status ChessState::update_status() {
    const bool check = in_check(turn());
    if (!has_legal_move())
        fields_.status = check ? Status::CHECKMATE : Status::STALEMATE;
    else if (fifty_moves_passed())
        fields_.status = Status::DRAW_50_MOVE;
    else
        fields_.status = check ? Status::CHECK : Status::IN_PLAY;
    return fields_.status;
}

void ChessState::apply_move_unchecked(const ChessMove& move) {
    const bool pawn = at(move.from).kind() == PAWN;
    // A double step spans 16 squares: from 12 to 28 the mean is 20, the square passed over.
    const bool double_step = pawn && std::abs(move.to - move.from) == 2 * ChessSquare::SIDE;
    fields_.en_passant = double_step ? std::optional((move.from + move.to) / 2) : std::nullopt;
    fields_.halfmove_clock = pawn || move.capture ? 0 : saturate<uint16_t>(fields_.halfmove_clock + 1);
    if (turn() == BLACK)
        fields_.fullmove_number = saturate<uint16_t>(fields_.fullmove_number + 1);

    // Cleared before the mover lands: where the taken piece stands on the target square, clearing
    // it later would erase the mover.
    if (const auto taken = move.captured_square())
        fields_.board[*taken] = {};
    move_piece(move);
    if (const auto rook = move.rook_move())
        move_piece(*rook);

    // Looking at both ends of the move also ends the right of a rook that is taken on its corner.
    const auto touches = [&](int square) { return move.from == square || move.to == square; };
    for (const Castling& castling : CASTLINGS) {
        // A move from square 7 clears only right 1, while one from square 4 clears 1 and 2.
        if (touches(castling.king_from) || touches(castling.corner))
            fields_.castling &= ~castling.right;
    }
    // Changed last, because the move number above and the colour of a promoted piece in move_piece
    // both depend on who is moving.
    fields_.turn = opponent_color(turn());
}

void ChessState::move_piece(const ChessMove& move) {
    fields_.board[move.to] = move.promo == NONE ? at(move.from) : ChessPiece{turn(), move.promo};
    fields_.board[move.from] = {};
}
