#pragma once

#include "apps/games/checkers/checkers_board.h"

// One game of English draughts: the board, the counters and the outcome.
class CheckersState {
public:
    enum class Winner : uint8_t { NONE, RED, BLACK, DRAW };

    static constexpr int DRAW_RULE_HALF_MOVES = 80;

    CheckersState() = default;
    explicit CheckersState(const CheckersBoard& board, int half_moves_no_progress = 0)
        : board_(board), half_moves_no_progress_(half_moves_no_progress) {}

    const CheckersBoard& board() const { return board_; }
    CheckersPlayer turn() const { return board_.turn(); }
    std::optional<int> must_continue_from() const { return board_.must_continue_from(); }
    // Turns since the last capture or move of a man.
    int half_moves_no_progress() const { return half_moves_no_progress_; }
    uint32_t move_count() const { return move_count_; }
    Winner winner() const { return winner_; }
    bool over() const { return winner_ != Winner::NONE; }
    // The computer's seed, so the same position always gets the same answer.
    uint32_t state_hash() const;

    CheckersMoves legal_moves() const { return board_.legal_moves(); }
    std::optional<CheckersMove> find_move(int from, int to) const;
    // Answers the hop that was played; none if it is not legal or the game is over.
    std::optional<CheckersMove> apply_hop(int from, int to);

private:
    Winner decide() const;

    CheckersBoard board_;
    int half_moves_no_progress_ = 0;
    uint32_t move_count_ = 0;
    Winner winner_ = Winner::NONE;
};
