/*
 * Scores a position as the player's material and placing minus the opponent's, and sorts steps by
 * a cheap guess at their worth.
 */
#include "apps/games/checkers/checkers_evaluator.h"

#include <algorithm>

namespace {

constexpr int WEIGHT_MAN = 100, WEIGHT_KING = 180;
constexpr int BONUS_ADVANCED_RANK = 5, BONUS_BACK_RANK = 15, BONUS_CENTER = 10, PENALTY_EDGE = 8;

int piece_score(CheckersPiece piece, int square) {
    const int center = CheckersSquare::is_center(square) ? BONUS_CENTER : 0;
    if (is_king(piece))
        return WEIGHT_KING + center;
    const int row = CheckersSquare::row(square);
    // Rows gone from the man's own back row. Staying there earns 15, one row on earns 5, and three
    // rows on 15 again: away from centre and edge such a man is worth 100 + 15 = 115.
    const int advanced = piece == CheckersPiece::BLACK_MAN ? row : CheckersSquare::SIDE - 1 - row;
    const int rank = advanced == 0 ? BONUS_BACK_RANK : advanced * BONUS_ADVANCED_RANK;
    return WEIGHT_MAN + rank + center - (CheckersSquare::is_edge(square) ? PENALTY_EDGE : 0);
}

// Gives 1 for the centre, -1 for the edge and 0 elsewhere; the sort is descending.
int move_order_score(const CheckersMove& move) {
    return CheckersSquare::is_center(move.to) - CheckersSquare::is_edge(move.to);
}

} // namespace

int CheckersEvaluator::evaluate_board(const CheckersBoard::Squares& board, CheckersPlayer player) {
    int score = 0;
    for (int square = 0; square < CheckersSquare::COUNT; ++square) {
        if (const CheckersPiece piece = board[square]; piece != CheckersPiece::EMPTY)
            score += (belongs_to(piece, player) ? 1 : -1) * piece_score(piece, square);
    }
    return score;
}

void CheckersEvaluator::order_step_moves(CheckersMoves& moves) {
    if (!are_jumps(moves))
        std::ranges::stable_sort(moves, std::greater(), move_order_score);
}
