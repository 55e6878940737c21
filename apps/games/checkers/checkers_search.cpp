/*
 * Chooses hops for the computer by playing each candidate on one shared board, scoring the result
 * and taking the hop back. A whole turn is built by repeating the choice until the turn passes or
 * the game ends. Each choice fixes the searching player, then score_hop and minimax call each
 * other down to the depth limit, where a position with jumps pending goes to the quiescence search
 * and a quiet one to the evaluator. Each hop applied must be undone before the next is tried,
 * since all levels work on the same squares.
 */
#include "apps/games/checkers/checkers_search.h"

#include <algorithm>

#include "apps/games/checkers/checkers_evaluator.h"

namespace {

using CheckersEvaluator::evaluate_board;
using CheckersEvaluator::order_step_moves;

// Less the hops that it takes, so a win is hurried and a loss put off.
constexpr int WIN = 100'000;
constexpr uint32_t ZERO_SEED_SALT = 0x9E3779B9;

// Zero would stay zero for ever, so the caller must start from a nonzero word. In the last line
// the shift binds before the xor: 1 becomes 8193 and then 270369.
uint32_t xorshift32(uint32_t word) {
    word ^= word << 13;
    word ^= word >> 17;
    return word ^ word << 5;
}

// The piece that has just jumped, if it must jump again. Crowning ends the turn.
std::optional<int> continuation_piece(const CheckersBoard::Squares& board, const CheckersMove& move,
                                      const CheckersUndoRecord& record, CheckersPlayer mover) {
    // Expects the board after the hop, with the piece already on its new square.
    if (!move.is_jump() || record.crowned || CheckersBoard::piece_jumps(board, move.to, mover).empty())
        return std::nullopt;
    return move.to;
}

} // namespace

// Works on its own copy of the state, so the caller's game does not move.
CheckersMoves CheckersSearch::select_full_ai_turn(CheckersState state) {
    CheckersMoves hops;
    for (const CheckersPlayer mover = state.turn(); !state.over() && state.turn() == mover;) {
        // The hop count shifts the seed from one hop of the turn to the next.
        const auto move = select_best_move(state, state.state_hash() + static_cast<uint32_t>(hops.size()));
        if (!move)
            break;
        hops.push_back(*move);
        state.apply_hop(move->from, move->to);
    }
    return hops;
}

std::optional<CheckersMove> CheckersSearch::select_best_move(const CheckersState& state, uint32_t seed) {
    CheckersMoves moves = state.legal_moves();
    // A forced hop needs no search, so no nodes are counted. With no moves at all the loop below
    // does not run and the answer is none.
    if (moves.size() == 1)
        return moves.front();
    order_step_moves(moves);
    // Set before any scoring, because minimax and the evaluation both take their point of view
    // from it.
    player_ = state.turn();

    Squares board = state.board().squares();
    uint32_t random = seed != 0 ? seed : state.state_hash() ^ ZERO_SEED_SALT;
    std::optional<CheckersMove> best_move;
    int best = MIN_SCORE;
    for (const CheckersMove& move : moves) {
        random = xorshift32(random);
        const int score = score_hop(board, move, level_.depth, 0, {best, MAX_SCORE}, player_) + jitter(random);
        // Only a strictly better score replaces the choice, so on a tie the hop that was ordered
        // first stays.
        if (score > best) {
            best = score;
            best_move = move;
        }
    }
    return best_move;
}

// A jump that goes on keeps its depth, so the limit never cuts a multi-jump short.
int CheckersSearch::score_hop(Squares& board, const CheckersMove& move, int depth, int ply, Window window,
                              CheckersPlayer mover) {
    const CheckersUndoRecord record = CheckersBoard::apply_move_in_place(board, move);
    const auto required = continuation_piece(board, move, record, mover);
    const int score = required ? minimax(board, depth, ply + 1, window, mover, required)
                               : minimax(board, depth - 1, ply + 1, window, opponent_of(mover), std::nullopt);
    CheckersBoard::undo_move_in_place(board, move, record);
    return score;
}

int CheckersSearch::minimax(Squares& board, int depth, int ply, Window window, CheckersPlayer mover,
                            std::optional<int> required) {
    count_node();
    const bool maximizing = mover == player_;
    CheckersMoves moves = CheckersBoard::legal_moves_for(board, mover, required);
    // A side that cannot move has lost. Being stuck at ply 3 scores -99997 and at ply 5 scores
    // -99995, so the later loss is preferred.
    if (moves.empty())
        return maximizing ? ply - WIN : WIN - ply;
    if (depth == 0) { // Depths are even, so the searching player is to move.
        // A static score taken in the middle of an exchange would miss the pieces about to fall.
        const bool unsettled = level_.capture_depth > 0 && are_jumps(moves);
        return unsettled ? quiescence_search(board, level_.capture_depth, window, mover, required)
                         : evaluate_board(board, player_);
    }

    order_step_moves(moves);
    int best = maximizing ? MIN_SCORE : MAX_SCORE;
    for (const CheckersMove& move : moves) {
        const int score = score_hop(board, move, depth, ply, window, mover);
        best = maximizing ? std::max(best, score) : std::min(best, score);
        if (maximizing)
            window.alpha = std::max(window.alpha, best);
        else
            window.beta = std::min(window.beta, best);
        // A node above already has a choice at least as good, so the remaining hops cannot change
        // its result. The window is a copy, so narrowing it here affects only this node and those
        // below it.
        if (window.beta <= window.alpha)
            break;
    }
    return best;
}

int CheckersSearch::quiescence_search(Squares& board, int depth, Window window, CheckersPlayer mover,
                                      std::optional<int> required) {
    count_node();
    // The score of playing no further serves as a floor for the jumps tried below.
    const int stand_pat = evaluate_board(board, mover);
    if (stand_pat >= window.beta)
        return window.beta;
    const CheckersMoves moves = CheckersBoard::legal_moves_for(board, mover, required);
    if (depth == 0 || !are_jumps(moves))
        return stand_pat;

    window.alpha = std::max(window.alpha, stand_pat);
    for (const CheckersMove& move : moves) {
        const CheckersUndoRecord record = CheckersBoard::apply_move_in_place(board, move);
        const auto next = continuation_piece(board, move, record, mover);
        // While the same piece jumps on, the side to move is unchanged, so neither score nor
        // window is turned round. Otherwise a window of {10, 50} becomes {-50, -10}, and a reply
        // worth -30 to the opponent counts as 30 here.
        const int score = next ? quiescence_search(board, depth, window, mover, next)
                               : -quiescence_search(board, depth - 1, {-window.beta, -window.alpha}, opponent_of(mover),
                                                    std::nullopt);
        CheckersBoard::undo_move_in_place(board, move, record);
        if (score >= window.beta)
            return window.beta;
        window.alpha = std::max(window.alpha, score);
    }
    return window.alpha;
}

int CheckersSearch::jitter(uint32_t random) const {
    // With a jitter of 3, a random 9 leaves 2 and gives -1, within -3 to 3. A jitter of 0 gives 0.
    // The cast comes first so that the subtraction can go below zero.
    return static_cast<int>(random % (2 * level_.jitter + 1)) - level_.jitter;
}

void CheckersSearch::count_node() {
    // The count runs on across calls, so slices may span several hops of a turn. An empty function
    // is skipped, since calling one throws.
    if (++nodes_ % SEARCH_SLICE_NODES == 0 && pause_)
        pause_();
}
