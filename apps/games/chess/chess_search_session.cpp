/*
 * Walks the root moves of a search a unit at a time and keeps its place between calls. Each
 * finished score goes to finish_root_move, which updates the best move and steps on. At depth 2 a
 * second level, replies_, holds the answers to the current root move until they are exhausted or
 * cut off.
 */
#include "apps/games/chess/chess_search_session.h"

#include <algorithm>

namespace {

constexpr int FINE_DEPTH = 2;

} // namespace

ChessSearchSession::Level::Level(const ChessState& position, ChessSearch::Window window)
    : position(position), moves(position.legal_moves()), node(position, window) {}

ChessSearchSession::ChessSearchSession(const ChessState& position, int depth)
    : depth_(std::max(depth, 1)), root_(position, {}) {}

void ChessSearchSession::step(int units) {
    for (; units > 0 && !done(); --units) {
        if (depth_ == FINE_DEPTH)
            fine_step();
        else
            coarse_step();
    }
}

void ChessSearchSession::coarse_step() {
    finish_root_move(ChessSearch::minimax(root_.next_position(), depth_ - 1, root_.node.window()));
}

void ChessSearchSession::fine_step() {
    if (!replies_) {
        const ChessState position = root_.next_position();
        if (const auto score = ChessSearch::leaf_score(position, depth_ - 1))
            return finish_root_move(*score);
        replies_.emplace(position, root_.node.window());
    }
    if (replies_->exhausted())
        return finish_root_move(replies_->node.best());
    replies_->node.record(ChessSearch::minimax(replies_->next_position(), 0));
    ++replies_->index;
}

void ChessSearchSession::finish_root_move(int score) {
    if (root_.node.record(score))
        best_move_ = root_.moves[root_.index];
    ++root_.index;
    // These replies answer the move just finished; if they stayed, the next root move would be
    // scored from them.
    replies_.reset();
}
