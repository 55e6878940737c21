#pragma once

#include <functional>

#include "apps/games/checkers/checkers_ai.h"
#include "apps/games/checkers/checkers_state.h"

// The draughts computer: minimax with alpha-beta pruning. The same position always gets the same answer.
class CheckersSearch {
public:
    static constexpr int SEARCH_SLICE_NODES = 16;

    // `pause` is called after every slice of nodes, for a task to give the processor back.
    explicit CheckersSearch(const CheckersAI::Level& level, std::function<void()> pause = {})
        : level_(level), pause_(std::move(pause)) {}

    std::optional<CheckersMove> select_best_move(const CheckersState& state, uint32_t seed);
    // Every hop of the turn, however long it is. There are none when the game is over.
    CheckersMoves select_full_ai_turn(CheckersState state);

    int nodes() const { return nodes_; }

private:
    static constexpr int MIN_SCORE = -(1 << 30), MAX_SCORE = (1 << 30) - 1;

    // The scores that can still matter to the nodes above.
    struct Window {
        int alpha;
        int beta;
    };

    using Squares = CheckersBoard::Squares;

    // Scores are the searching player's. `mover` is to move on the board, with the `required` piece if one must jump
    // again; `ply` counts the hops from the root.
    int minimax(Squares& board, int depth, int ply, Window window, CheckersPlayer mover, std::optional<int> required);
    // Plays the hop on the board and takes it back once it is scored.
    int score_hop(Squares& board, const CheckersMove& move, int depth, int ply, Window window, CheckersPlayer mover);
    // Scores are those of the side to move.
    int quiescence_search(Squares& board, int depth, Window window, CheckersPlayer mover, std::optional<int> required);
    int jitter(uint32_t random) const;
    void count_node();

    CheckersAI::Level level_;
    std::function<void()> pause_;
    CheckersPlayer player_ = CheckersPlayer::RED;
    int nodes_ = 0;
};
