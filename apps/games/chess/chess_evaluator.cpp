/*
 * Gives a position one number, positive when White is better and negative when Black is. A
 * finished game is settled first, by the mate score or as level. Otherwise each piece adds its
 * material and the bonus of its square for White, or takes them away for Black.
 */
#include "apps/games/chess/chess_evaluator.h"

#include "lib/base/numbers.h"

namespace {

// A bonus for each square as White numbers them: rank 1 comes first.
using Placement = std::array<int8_t, ChessSquare::COUNT>;

// clang-format off
constexpr Placement PAWN_TABLE = {
      0,   0,   0,   0,   0,   0,   0,   0,
      5,  10,  10, -20, -20,  10,  10,   5,
      5,  -5, -10,   0,   0, -10,  -5,   5,
      0,   0,   0,  20,  20,   0,   0,   0,
      5,   5,  10,  25,  25,  10,   5,   5,
     10,  10,  20,  30,  30,  20,  10,  10,
     50,  50,  50,  50,  50,  50,  50,  50,
      0,   0,   0,   0,   0,   0,   0,   0,
};
// From the corner to the centre a knight gains 70, still less than a pawn, so placement alone
// should not cost material.
constexpr Placement KNIGHT_TABLE = {
    -50, -40, -30, -30, -30, -30, -40, -50,
    -40, -20,   0,   5,   5,   0, -20, -40,
    -30,   5,  10,  15,  15,  10,   5, -30,
    -30,   0,  15,  20,  20,  15,   0, -30,
    -30,   5,  15,  20,  20,  15,   5, -30,
    -30,   0,  10,  15,  15,  10,   0, -30,
    -40, -20,   0,   0,   0,   0, -20, -40,
    -50, -40, -30, -30, -30, -30, -40, -50,
};
constexpr Placement BISHOP_TABLE = {
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   5,   0,   0,   0,   0,   5, -10,
    -10,  10,  10,  10,  10,  10,  10, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,   5,   5,  10,  10,   5,   5, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
};
// The row of tens is the seventh rank, seen from the rook's own side.
constexpr Placement ROOK_TABLE = {
      0,   0,   0,   5,   5,   0,   0,   0,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      5,  10,  10,  10,  10,  10,  10,   5,
      0,   0,   0,   0,   0,   0,   0,   0,
};
// The left and right halves differ, and the half turn swaps files too: a white queen on a4 gets 0,
// a black one on a5 gets -5.
constexpr Placement QUEEN_TABLE = {
    -20, -10, -10,  -5,  -5, -10, -10, -20,
    -10,   0,   5,   0,   0,   0,   0, -10,
    -10,   5,   5,   5,   5,   5,   0, -10,
      0,   0,   5,   5,   5,   5,   0,  -5,
     -5,   0,   5,   5,   5,   5,   0,  -5,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -20, -10, -10,  -5,  -5, -10, -10, -20,
};
// The king is kept at home and off the middle files: g1 gives 30, e1 gives 0 and e4 gives -50.
constexpr Placement KING_TABLE = {
     20,  30,  10,   0,   0,  10,  30,  20,
     20,  20,   0,   0,   0,   0,  20,  20,
    -10, -20, -20, -20, -20, -20, -20, -10,
    -20, -30, -30, -40, -40, -30, -30, -20,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
};
// clang-format on

struct Worth {
    // In hundredths of a pawn, the same unit as the placement.
    int material;
    Placement placement;
};

// By kind.
constexpr Worth WORTH[] = {{0, {}},           {100, PAWN_TABLE},  {320, KNIGHT_TABLE}, {330, BISHOP_TABLE},
                           {500, ROOK_TABLE}, {900, QUEEN_TABLE}, {20000, KING_TABLE}};
// Far above the sum of a normal position, where the two kings cancel out.
constexpr int MATED = 999999;

} // namespace

int ChessEvaluator::evaluate(const ChessState& state) {
    // The side to move is the one that is mated. This comes before the test for other endings,
    // which would answer 0.
    if (state.status() == ChessState::Status::CHECKMATE)
        return state.turn() == ChessColor::WHITE ? -MATED : MATED;
    if (state.terminal())
        return 0;

    int score = 0;
    for (int square = 0; square < ChessSquare::COUNT; ++square) {
        const ChessPiece piece = state.at(square);
        // The kind is the index, so the entries must keep the order of the kinds. A white knight
        // on d4 adds 320 + 20, and a black pawn on e5 reads entry 63 - 36 = 27 and takes away 100
        // + 20. An empty square goes through Black's branch and takes away 0.
        const Worth& worth = WORTH[ordinal(piece.kind())];
        if (piece.belongs_to(ChessColor::WHITE))
            score += worth.material + worth.placement[square];
        else // Black reads the table turned half round.
            score -= worth.material + worth.placement[ChessSquare::COUNT - 1 - square];
    }
    return score;
}
