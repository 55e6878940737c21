/*
 * Lists the moves of the side to move and tells whether a side attacks a square. The generator
 * goes through the squares in order and appends each piece's moves to one list, setting the flags
 * that playing a move relies on. It doesn't ask whether the mover's king is left attacked, except
 * that castling checks the king's path with square_attacked. That function looks outwards from the
 * square instead of listing moves.
 */
#include "apps/games/chess/chess_movement.h"

#include <algorithm>
#include <span>

#include "lib/base/numbers.h"

namespace {

using enum ChessKind;
using ChessSquare::beside;
using ChessSquare::Step;
using Steps = std::span<const Step>;

// The order within these tables is the order in which moves are added, so changing it changes how
// the computer breaks ties.
constexpr Step KNIGHT_DELTAS[] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
constexpr Step KING_DELTAS[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr Step ORTHO_DIRS[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Step DIAG_DIRS[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr ChessKind PROMOTION_TYPES[] = {QUEEN, ROOK, BISHOP, KNIGHT};
// Memory reserved up front, not a limit: the list grows if a position has more.
constexpr int USUAL_MOVE_COUNT = 64;

int forward(ChessColor color) {
    return color == ChessColor::WHITE ? 1 : -1;
}

// A square's rank as that side counts it: 0 for its own back rank.
int own_rank(ChessColor color, int square) {
    const int rank = ChessSquare::rank(square);
    return color == ChessColor::WHITE ? rank : ChessSquare::SIDE - 1 - rank;
}

// The steps lead from the target back to the leaper. The knight's and king's tables hold the
// opposite of each step and serve both ways; a pawn's steps must be reversed by the caller.
bool leaper_reaches(const ChessState& state, int square, Steps steps, ChessPiece leaper) {
    return std::ranges::any_of(steps, [&](Step step) {
        const auto origin = beside(square, step);
        return origin && state.at(*origin) == leaper;
    });
}

// Whether the first piece met in one of the directions is the attacker's slider of that kind, or its queen.
bool slider_reaches(const ChessState& state, int square, Steps directions, ChessColor attacker, ChessKind kind) {
    return std::ranges::any_of(directions, [&](Step direction) {
        auto origin = beside(square, direction);
        // A piece of either colour stops the walk. If the board ends first, origin is empty and
        // the direction counts as not attacked.
        while (origin && state.at(*origin).is_empty())
            origin = beside(*origin, direction);
        return origin &&
               (state.at(*origin) == ChessPiece{attacker, kind} || state.at(*origin) == ChessPiece{attacker, QUEEN});
    });
}

// Collects the moves of the side to move, piece by piece.
class MoveGenerator {
public:
    MoveGenerator(const ChessState& state, ChessMoves& moves) : state_(state), mover_(state.turn()), moves_(moves) {}

    void add_moves_from(int from) {
        switch (state_.at(from).kind()) {
        case PAWN: add_pawn_pushes(from); return add_pawn_captures(from);
        case KNIGHT: return add_leaps(from, KNIGHT_DELTAS);
        case BISHOP: return add_rays(from, DIAG_DIRS);
        case ROOK: return add_rays(from, ORTHO_DIRS);
        case QUEEN: add_rays(from, ORTHO_DIRS); return add_rays(from, DIAG_DIRS);
        case KING: add_leaps(from, KING_DELTAS); return add_castlings(from);
        case NONE: return;
        }
    }

private:
    bool is_free(int square) const { return state_.at(square).is_empty(); }
    bool holds_enemy(int square) const { return state_.at(square).belongs_to(opponent_color(mover_)); }

    // Answers whether a slider may go on beyond the square.
    bool add_step(int from, int to) {
        // An empty square gives a quiet move, an enemy piece a capture and an own piece nothing.
        // Only the empty square lets a ray go on, so a slider stops on the piece it takes.
        if (!state_.at(to).belongs_to(mover_))
            moves_.push_back({.from = from, .to = to, .capture = holds_enemy(to)});
        return is_free(to);
    }

    void add_leaps(int from, Steps steps) {
        for (const Step step : steps) {
            if (const auto to = beside(from, step))
                add_step(from, *to);
        }
    }

    void add_rays(int from, Steps directions) {
        for (const Step direction : directions) {
            auto to = beside(from, direction);
            while (to && add_step(from, *to))
                to = beside(*to, direction);
        }
    }

    void add_pawn_move(int from, int to) {
        if (own_rank(mover_, to) < ChessSquare::SIDE - 1) {
            add_step(from, to);
            return;
        }
        for (const ChessKind kind : PROMOTION_TYPES)
            moves_.push_back({.from = from, .to = to, .promo = kind, .capture = holds_enemy(to)});
    }

    void add_pawn_pushes(int from) {
        const auto ahead = beside(from, {0, forward(mover_)});
        if (!ahead || !is_free(*ahead))
            return;
        add_pawn_move(from, *ahead);
        // Takes the same step again: from 12 by way of 20 it comes to 28.
        const int two_ahead = 2 * *ahead - from;
        // The rank must be tested first. Only from the pawn's starting rank is two_ahead sure to
        // be on the board; one step before promotion it lies beyond the edge, and is_free would
        // read outside.
        if (own_rank(mover_, from) == 1 && is_free(two_ahead))
            add_step(from, two_ahead);
    }

    void add_pawn_captures(int from) {
        for (const int side : {-1, 1}) {
            const auto to = beside(from, {side, forward(mover_)});
            // Both branches test that the square exists. At the edge of the board it is empty, and
            // would compare equal to an en_passant() that is empty too.
            if (to && holds_enemy(*to))
                add_pawn_move(from, *to);
            else if (to && to == state_.en_passant())
                moves_.push_back({.from = from, .to = *to, .capture = true, .en_passant = true});
        }
    }

    void add_castlings(int from) {
        for (const auto& castling : ChessState::CASTLINGS) {
            // The table has entries for both colours; the king's square together with its own back
            // rank leaves those of the mover.
            if (from == castling.king_from && own_rank(mover_, from) == 0 && may_castle(castling))
                moves_.push_back({.from = from, .to = castling.king_to, .castling = true});
        }
    }

    bool may_castle(const ChessState::Castling& castling) const {
        if (!(state_.castling() & castling.right) || state_.at(castling.corner) != ChessPiece{mover_, ROOK})
            return false;
        const int step = sign(castling.corner - castling.king_from);
        // All squares between king and rook must be free, but only those the king touches must be
        // unattacked. With the king on 4 and the rook on 0, squares 3, 2 and 1 have to be empty,
        // while the attack test below covers 4, 3 and 2. It starts on the king's own square, so
        // there is no castling out of check.
        for (int square = castling.king_from + step; square != castling.corner; square += step) {
            if (!is_free(square))
                return false;
        }
        for (int square = castling.king_from; square != castling.king_to + step; square += step) {
            if (ChessMovement::square_attacked(state_, square, opponent_color(mover_)))
                return false;
        }
        return true;
    }

    // The position and the list belong to the caller and must outlive the generator, which only
    // appends.
    const ChessState& state_;
    ChessColor mover_;
    ChessMoves& moves_;
};

} // namespace

ChessMoves ChessMovement::generate_pseudo_legal_moves(const ChessState& state) {
    ChessMoves moves;
    moves.reserve(USUAL_MOVE_COUNT);
    MoveGenerator generator(state, moves);
    for (int square = 0; square < ChessSquare::COUNT; ++square) {
        if (state.at(square).belongs_to(state.turn()))
            generator.add_moves_from(square);
    }
    return moves;
}

// Works for either side, whoever is to move, and for empty and occupied squares. A pinned piece
// counts as attacking too.
bool ChessMovement::square_attacked(const ChessState& state, int square, ChessColor attacker) {
    // Pawns attack forwards, so they are sought one rank back: a white pawn on file 3, rank 3
    // attacks file 4, rank 4, and from there the step -1, -1 finds it.
    const Step back_to_pawns[] = {{-1, -forward(attacker)}, {1, -forward(attacker)}};
    return leaper_reaches(state, square, back_to_pawns, {attacker, PAWN}) ||
           leaper_reaches(state, square, KNIGHT_DELTAS, {attacker, KNIGHT}) ||
           leaper_reaches(state, square, KING_DELTAS, {attacker, KING}) ||
           slider_reaches(state, square, ORTHO_DIRS, attacker, ROOK) ||
           slider_reaches(state, square, DIAG_DIRS, attacker, BISHOP);
}
