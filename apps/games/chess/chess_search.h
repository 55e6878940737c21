#pragma once

#include "apps/games/chess/chess_state.h"

// Minimax with alpha-beta pruning. White maximizes and Black minimizes.
namespace ChessSearch {

constexpr int LOW_BOUND = -10'000'000, HIGH_BOUND = 10'000'000;

// The scores that can still matter to the nodes above.
struct Window {
    int alpha = LOW_BOUND;
    int beta = HIGH_BOUND;
};

// The best score that the side to move has found at one node of the tree, and the window that it leaves.
class Node {
public:
    Node(const ChessState& position, Window window);

    // Takes in a move's score and answers whether it beats all the earlier ones.
    bool record(int score);

    int best() const { return best_; }
    Window window() const { return window_; }
    bool cut_off() const { return window_.beta <= window_.alpha; }

private:
    bool maximizing_;
    int best_;
    Window window_;
};

// The score of a position where the search stops; none where it goes on.
std::optional<int> leaf_score(const ChessState& position, int depth);
int minimax(const ChessState& position, int depth, Window window = {});

// A whole search in one call.
std::optional<ChessMove> select_ai_move(const ChessState& position, int depth);

} // namespace ChessSearch
