#include <gtest/gtest.h>

#include "apps/games/checkers/checkers_evaluator.h"
#include "apps/games/checkers/checkers_search.h"
#include "tests/unit/apps/games/checkers/positions.h"

namespace {

using enum CheckersPlayer;
using Winner = CheckersState::Winner;

// The published counts take a whole multi-jump as one move.
int perft(const CheckersBoard& board, int turns) {
    if (turns == 0)
        return 1;
    int leaves = 0;
    for (const CheckersMove& move : board.legal_moves()) {
        const CheckersBoard next = board.after(move);
        leaves += perft(next, next.must_continue_from() ? turns : turns - 1);
    }
    return leaves;
}

TEST(CheckersRules, MatchThePublishedPerftCounts) {
    int turns = 0;
    for (const int count : {7, 49, 302, 1469, 7361, 36768, 179740})
        EXPECT_EQ(perft({}, ++turns), count);
}

TEST(CheckersRules, StartWithAFixedOrderAndHash) {
    EXPECT_EQ(CheckersState().state_hash(), 0x08F16FEBu);
    CheckersMoves moves = CheckersState().legal_moves();
    EXPECT_EQ(moves, (CheckersMoves{{20, 16}, {21, 16}, {21, 17}, {22, 17}, {22, 18}, {23, 18}, {23, 19}}));
    CheckersEvaluator::order_step_moves(moves);
    EXPECT_EQ(moves, (CheckersMoves{{21, 17}, {22, 17}, {22, 18}, {23, 18}, {20, 16}, {21, 16}, {23, 19}}));
}

TEST(CheckersRules, AMultiJumpIsOneCompulsoryTurnOfOnePiece) {
    CheckersState state(board_of("b... .... .b.. .... .b.. .r.r", RED), 5);
    EXPECT_FALSE(state.apply_hop(23, 19));
    EXPECT_EQ(state.apply_hop(21, 14), (CheckersMove{21, 14, 17}));
    EXPECT_EQ(state.must_continue_from(), 14);
    EXPECT_EQ(state.move_count(), 0u);
    EXPECT_FALSE(state.apply_hop(23, 19));
    EXPECT_TRUE(state.apply_hop(14, 5));
    EXPECT_EQ(state.turn(), BLACK);
    EXPECT_EQ(state.move_count(), 1u);
    EXPECT_EQ(state.half_moves_no_progress(), 0);
}

TEST(CheckersRules, CrowningEndsTheTurn) {
    CheckersState state(board_of(".... .bb. r...", RED));
    EXPECT_TRUE(state.apply_hop(8, 1));
    EXPECT_EQ(state.board().at(1), CheckersPiece::RED_KING);
    EXPECT_EQ(state.turn(), BLACK);
}

TEST(CheckersRules, DecideTheGame) {
    const std::tuple<const char*, int, CheckersMove, Winner> cases[] = {
        {".... .b.. r...", 0, {8, 1}, Winner::RED},          // nothing left
        {".... b... r... .r.R", 0, {15, 11}, Winner::RED},   // blocked
        {".... b... r... .r.R", 79, {15, 11}, Winner::DRAW}, // the draw comes first
        {".... b... r... .r.R", 79, {13, 9}, Winner::NONE},  // a man's move is progress
    };
    for (const auto& [letters, idle_turns, hop, winner] : cases) {
        CheckersState state(board_of(letters, RED), idle_turns);
        ASSERT_TRUE(state.apply_hop(hop.from, hop.to)) << letters;
        EXPECT_EQ(state.winner(), winner) << letters;
    }
}

TEST(CheckersEvaluator, ScoresForEitherSide) {
    using CheckersEvaluator::evaluate_board;
    EXPECT_EQ(evaluate_board({}, RED), 0);
    EXPECT_EQ(evaluate_board(CheckersBoard().after({22, 18}), BLACK), -5);
    EXPECT_EQ(evaluate_board(board_of(".... .... .... .... .... .... .... r...", RED), RED), 107);
    EXPECT_EQ(evaluate_board(board_of(".... R... .... .... .R..", RED), RED), 180 + 190);
}

TEST(CheckersSearch, PlaysATurnOfNineHopsToItsEnd) {
    CheckersState state(board_of(NINE_CAPTURES, BLACK));
    const CheckersMoves hops = CheckersSearch(CheckersAI::EASY).select_full_ai_turn(state);
    EXPECT_EQ(hops.size(), 9u);
    for (const CheckersMove& hop : hops)
        state.apply_hop(hop.from, hop.to);
    EXPECT_EQ(state.winner(), Winner::BLACK);
    EXPECT_TRUE(CheckersSearch(CheckersAI::EASY).select_full_ai_turn(state).empty());
}

TEST(CheckersSearch, PausesAfterEverySliceAndLetsTheSeedBreakNearTies) {
    int pauses = 0;
    CheckersSearch search(CheckersAI::MEDIUM, [&] { ++pauses; });
    const auto choice = search.select_best_move({}, 1);
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(pauses, search.nodes() / 16);

    bool easy_varies = false;
    for (uint32_t seed = 2; seed < 12; ++seed) {
        CheckersSearch easy(CheckersAI::EASY);
        easy_varies |= easy.select_best_move({}, seed) != easy.select_best_move({}, 1);
        EXPECT_EQ(search.select_best_move({}, seed), choice);
    }
    EXPECT_TRUE(easy_varies);
}

TEST(CheckersSearch, HardBeatsEasy) {
    CheckersState state;
    while (!state.over()) {
        CheckersSearch search(state.turn() == RED ? CheckersAI::EASY : CheckersAI::HARD);
        for (const CheckersMove& hop : search.select_full_ai_turn(state))
            ASSERT_TRUE(state.apply_hop(hop.from, hop.to));
    }
    EXPECT_EQ(state.winner(), Winner::BLACK);
}

} // namespace
