/*
 * Plays one draughts game hop by hop. The counters and the outcome are settled only once no jump
 * has to be continued, so a multi-jump counts as one turn.
 */
#include "apps/games/checkers/checkers_state.h"

#include "lib/base/fnv1a.h"
#include "lib/base/numbers.h"

uint32_t CheckersState::state_hash() const {
    Fnv1a hash;
    for (const CheckersPiece piece : board_.squares())
        hash.add(ordinal(piece));
    hash.add(ordinal(turn()));
    // Squares end at 31, so 0xFF cannot be mistaken for a piece that must go on.
    hash.add(must_continue_from().value_or(0xFF));
    hash.add(ordinal(winner_));
    return hash.value();
}

std::optional<CheckersMove> CheckersState::find_move(int from, int to) const {
    for (const CheckersMove& move : legal_moves()) {
        if (move.from == from && move.to == to)
            return move;
    }
    return std::nullopt;
}

std::optional<CheckersMove> CheckersState::apply_hop(int from, int to) {
    const auto move = find_move(from, to);
    if (over() || !move)
        return std::nullopt;

    // Read before the board is replaced, while the piece still stands on its old square.
    const bool progress = move->is_jump() || !is_king(board_.at(from));
    board_ = board_.after(*move);
    if (!must_continue_from()) {
        ++move_count_;
        half_moves_no_progress_ = progress ? 0 : half_moves_no_progress_ + 1;
        winner_ = decide();
    }
    return move;
}

CheckersState::Winner CheckersState::decide() const {
    // The draw comes first, so it also holds when the side to move has no moves left.
    if (half_moves_no_progress_ >= DRAW_RULE_HALF_MOVES)
        return Winner::DRAW;
    if (!legal_moves().empty())
        return Winner::NONE;
    return turn() == CheckersPlayer::RED ? Winner::BLACK : Winner::RED;
}
