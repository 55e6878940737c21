/*
 * Scores positions by depth-first minimax, high for White and low for Black. minimax first asks
 * leaf_score whether to stop. Otherwise it walks the legal moves and feeds each child's score to a
 * Node, whose narrowed window goes down to the next child and ends the loop once it closes.
 */
#include "apps/games/chess/chess_search.h"

#include <algorithm>

#include "apps/games/chess/chess_evaluator.h"
#include "apps/games/chess/chess_search_session.h"

namespace ChessSearch {

namespace {

// The depth that is left counts too, so the quickest mate is preferred.
constexpr int MATE = 900'000, MATE_PER_PLY = 1000;

} // namespace

Node::Node(const ChessState& position, Window window)
    : maximizing_(position.turn() == ChessColor::WHITE), best_(maximizing_ ? LOW_BOUND : HIGH_BOUND), window_(window) {}

bool Node::record(int score) {
    // A tie is refused, so the earlier of two equal moves stays the best.
    if (maximizing_ ? score <= best_ : score >= best_)
        return false;
    best_ = score;
    if (maximizing_)
        window_.alpha = std::max(window_.alpha, score);
    else
        window_.beta = std::min(window_.beta, score);
    return true;
}

std::optional<int> leaf_score(const ChessState& position, int depth) {
    if (!position.has_legal_move()) {
        // White mated with depth 1 left scores -901000, with none left -900000; stalemate is 0.
        const int mate = position.in_check(position.turn()) ? MATE + MATE_PER_PLY * depth : 0;
        return position.turn() == ChessColor::WHITE ? -mate : mate;
    }
    // Tested after the mate, so a mate given on the hundredth half-move still counts as mate.
    if (depth == 0 || position.fifty_moves_passed())
        return ChessEvaluator::evaluate(position);
    return std::nullopt;
}

int minimax(const ChessState& position, int depth, Window window) {
    if (const auto score = leaf_score(position, depth))
        return *score;
    Node node(position, window);
    for (const ChessMove& move : position.legal_moves()) {
        node.record(minimax(position.after(move), depth - 1, node.window()));
        if (node.cut_off())
            break;
    }
    return node.best();
}

std::optional<ChessMove> select_ai_move(const ChessState& position, int depth) {
    ChessSearchSession session(position, depth);
    while (!session.done())
        session.step();
    return session.best_move();
}

} // namespace ChessSearch
