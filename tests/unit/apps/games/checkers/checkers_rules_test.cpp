/*
 * Checks the rules of checkers, the scoring of a board and the computer's choice of moves, without
 * a window. CheckersBoard yields the position after a hop, while CheckersState plays hop by hop
 * and adds the turn, the move count and the end of the game. A turn of several jumps is a chain of
 * hops held together by must_continue_from, which the counting, the state and the search all have
 * to respect. Squares are numbered from 0 to 31, four to a row, and board_of reads them in that
 * order.
 */
#include <fmt/core.h>
#include <gtest/gtest.h>

#include "apps/games/checkers/checkers_evaluator.h"
#include "apps/games/checkers/checkers_search.h"
#include "tests/unit/apps/games/checkers/positions.h"

namespace {

using enum CheckersPlayer;
using Winner = CheckersState::Winner;

// The published counts take a whole multi-jump as one move.
int perft(const CheckersBoard& board, int turns) {
    // A jump that has to go on never gets here, since turns falls only when a turn is complete.
    if (turns == 0)
        return 1;
    // A position without a move adds nothing, so a game that ends early is not counted as a leaf.
    int leaves = 0;
    for (const CheckersMove& move : board.legal_moves()) {
        const CheckersBoard next = board.after(move);
        // A hop that must be continued leaves the number of turns as it is; the same side goes on
        // from the new board.
        leaves += perft(next, next.must_continue_from() ? turns : turns - 1);
    }
    return leaves;
}

TEST(CheckersRules, MatchThePublishedPerftCounts) {
    int turns = 0;
    // An empty initializer is the starting position, and the counts are for 1 to 7 turns.
    for (const int count : {7, 49, 302, 1469, 7361, 36768, 179740})
        EXPECT_EQ(perft({}, ++turns), count);
}

TEST(CheckersRules, StartWithAFixedOrderAndHash) {
    EXPECT_EQ(CheckersState().state_hash(), 0x08F16FEBu);
    CheckersMoves moves = CheckersState().legal_moves();
    EXPECT_EQ(moves, (CheckersMoves{{20, 16}, {21, 16}, {21, 17}, {22, 17}, {22, 18}, {23, 18}, {23, 19}}));
    // Moves to 17 and 18 come ahead of those to 16 and 19, and within both groups the earlier
    // order stays. A change of this order can change which of two equal moves the search takes.
    CheckersEvaluator::order_step_moves(moves);
    EXPECT_EQ(moves, (CheckersMoves{{21, 17}, {22, 17}, {22, 18}, {23, 18}, {20, 16}, {21, 16}, {23, 19}}));
}

TEST(CheckersRules, AMultiJumpIsOneCompulsoryTurnOfOnePiece) {
    // Red on 21 can take 17 and then 9, while the man on 23 has just a quiet move. The piece on 0
    // keeps Black in the game after both captures.
    CheckersState state(board_of("b... .... .b.. .... .b.. .r.r", RED), 5);
    EXPECT_FALSE(state.apply_hop(23, 19));
    EXPECT_EQ(state.apply_hop(21, 14), (CheckersMove{21, 14, 17}));
    EXPECT_EQ(state.must_continue_from(), 14);
    // The move counts once the whole turn is done, not at each hop.
    EXPECT_EQ(state.move_count(), 0u);
    EXPECT_FALSE(state.apply_hop(23, 19));
    EXPECT_TRUE(state.apply_hop(14, 5));
    EXPECT_EQ(state.turn(), BLACK);
    EXPECT_EQ(state.move_count(), 1u);
    // The captures set the count back from the 5 it started with.
    EXPECT_EQ(state.half_moves_no_progress(), 0);
}

TEST(CheckersRules, CrowningEndsTheTurn) {
    // Red takes 5 and lands on 1 as a king. From there it could take 6 and land on 10, but
    // crowning passes the turn to Black all the same.
    CheckersState state(board_of(".... .bb. r...", RED));
    EXPECT_TRUE(state.apply_hop(8, 1));
    EXPECT_EQ(state.board().at(1), CheckersPiece::RED_KING);
    EXPECT_EQ(state.turn(), BLACK);
}

TEST(CheckersRules, TakeBackAHopPlayedInPlace) {
    using enum CheckersPiece;
    // The record holds the piece that moved, the piece taken and whether the hop crowned it. The
    // last case reaches the far row with a king, which is no crowning, so undoing it must not
    // leave a man.
    const std::tuple<CheckersBoard, CheckersMove, CheckersUndoRecord> cases[] = {
        {{}, {22, 18}, {RED_MAN, EMPTY, false}},
        {board_of(".... .b.. r...", RED), {8, 1, 5}, {RED_MAN, BLACK_MAN, true}},
        {board_of(".... .... .... .... .... .... .b..", BLACK), {25, 30}, {BLACK_MAN, EMPTY, true}},
        {board_of(".... .R..", RED), {5, 1}, {RED_KING, EMPTY, false}},
    };
    for (const auto& [board, hop, record] : cases) {
        CheckersBoard::Squares squares = board.squares();
        EXPECT_EQ(CheckersBoard::apply_move_in_place(squares, hop), record) << hop.from;
        // The in-place hop has to agree with the one that copies the board, crowning and capture
        // included.
        EXPECT_EQ(squares, board.after(hop).squares()) << hop.from;
        CheckersBoard::undo_move_in_place(squares, hop, record);
        EXPECT_EQ(squares, board.squares()) << hop.from;
    }
}

TEST(CheckersRules, DecideTheGame) {
    // In the blocked position Black's man on 4 faces 8, and the square behind it, 13, is taken.
    // The king's quiet move at 79 makes 80, a draw that goes before the win. Moving 13 to 9
    // instead resets the count and opens 13 for Black's jump, so play goes on.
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
    EXPECT_EQ(evaluate_board(CheckersBoard().squares(), RED), 0);
    // The score is seen from the side asked for: Red's first move puts Black 5 behind.
    EXPECT_EQ(evaluate_board(CheckersBoard().after({22, 18}).squares(), BLACK), -5);
    EXPECT_EQ(evaluate_board(board_of(".... .... .... .... .... .... .... r...", RED).squares(), RED), 107);
    // Two kings, each with a value that depends on its square.
    EXPECT_EQ(evaluate_board(board_of(".... R... .... .... .R..", RED).squares(), RED), 180 + 190);
}

TEST(CheckersSearch, PlaysATurnOfNineHopsToItsEnd) {
    CheckersState state(board_of(NINE_CAPTURES, BLACK));
    const CheckersMoves hops = CheckersSearch(CheckersAI::EASY).select_full_ai_turn(state);
    EXPECT_EQ(hops.size(), 9u);
    // The search only returns the hops; the state is still as before until they are applied here.
    for (const CheckersMove& hop : hops)
        state.apply_hop(hop.from, hop.to);
    EXPECT_EQ(state.winner(), Winner::BLACK);
    // With the game over there is no turn to choose, and the answer is an empty list.
    EXPECT_TRUE(CheckersSearch(CheckersAI::EASY).select_full_ai_turn(state).empty());
}

TEST(CheckersSearch, PausesAfterEverySliceAndLetsTheSeedBreakNearTies) {
    int pauses = 0;
    CheckersSearch search(CheckersAI::MEDIUM, [&] { ++pauses; });
    const auto choice = search.select_best_move({}, 1);
    EXPECT_GT(pauses, 0);
    // One pause for each full 16 nodes; a remainder brings none. This is checked before the loop
    // below searches again with the same object.
    EXPECT_EQ(pauses, search.nodes() / 16);

    bool easy_varies = false;
    // Ten more seeds: at least one must lead EASY to another move, while MEDIUM has to keep its
    // choice under all of them.
    for (uint32_t seed = 2; seed < 12; ++seed) {
        CheckersSearch easy(CheckersAI::EASY);
        easy_varies |= easy.select_best_move({}, seed) != easy.select_best_move({}, 1);
        EXPECT_EQ(search.select_best_move({}, seed), choice);
    }
    EXPECT_TRUE(easy_varies);
}

// Every hop of a game between two levels, in the notation that numbers the squares from 1, and the nodes searched.
struct PlayedGame {
    // A blank follows each hop, the last one too, so the recorded games end in one.
    std::string hops;
    int nodes = 0;
    Winner winner = Winner::NONE;
};

PlayedGame play_out(const CheckersAI::Level& red, const CheckersAI::Level& black) {
    PlayedGame game;
    CheckersState state;
    while (!state.over()) {
        // A new search for each turn, so nothing learned in one turn reaches the next. No seed is
        // passed, and the game comes out the same each time.
        CheckersSearch search(state.turn() == RED ? red : black);
        for (const CheckersMove& hop : search.select_full_ai_turn(state)) {
            // Squares count from 1 here, so a hop from 23 to 19 reads 24-19. A double jump shows
            // as two entries, such as 15x22 22x29.
            game.hops += fmt::format("{}{}{} ", hop.from + 1, hop.is_jump() ? 'x' : '-', hop.to + 1);
            EXPECT_TRUE(state.apply_hop(hop.from, hop.to));
        }
        game.nodes += search.nodes();
    }
    game.winner = state.winner();
    return game;
}

// Two whole games, hop by hop: any change to what the search chooses, or to how much it searches, shows here.
TEST(CheckersSearch, PlaysTheRecordedGames) {
    const std::tuple<CheckersAI::Level, CheckersAI::Level, PlayedGame> cases[] = {
        {CheckersAI::EASY,
         CheckersAI::HARD,
         {"24-19 9-14 22-18 10-15 18x9 5x14 19x10 6x15 25-22 15-19 23x16 12x19 27-23 8-12 23x16 12x19 22-17 11-15 "
          "17x10 7x14 26-22 4-8 29-25 14-18 21-17 8-11 17-14 2-7 22-17 7-10 14x7 3x10 32-27 18-23 27x18 15x22 "
          "22x29 17-13 10-14 13-9 11-15 9-5 19-23 28-24 23-27 24-20 27-32 20-16 14-18 16-11 15-19 11-8 19-23 8-3 "
          "32-28 3-8 28-24 8-12 23-27 12-8 27-32 8-11 24-19 11-8 32-28 8-11 19-15 11-16 18-23 16-20 23-27 31x24 "
          "28x19 30-26 15-18 26-22 18x25 20-16 19x12 ",
          137895, Winner::BLACK}},
        {CheckersAI::HARD,
         CheckersAI::MEDIUM,
         {"24-19 10-15 19x10 7x14 22-17 12-16 17x10 6x15 21-17 15-18 23x14 9x18 26-23 11-15 23x14 8-11 27-23 15-18 "
          "28-24 18x27 32x23 16-20 25-22 20x27 31x24 1-6 22-18 6-10 14x7 3x10 24-19 5-9 29-25 4-8 25-21 9-13 "
          "17-14 10x17 21x14 13-17 14-10 17-22 10-7 22-26 7-3 8-12 3-7 11-16 7-11 16-20 18-14 26-31 14-10 31-27 "
          "10-7 27x18 11-8 2x11 8x15 15x22 20-24 30-26 24-27 19-16 12x19 26-23 19x26 22x31 31x24 ",
          125643, Winner::RED}},
    };
    for (const auto& [red, black, recorded] : cases) {
        const PlayedGame game = play_out(red, black);
        EXPECT_EQ(game.hops, recorded.hops) << red.label;
        EXPECT_EQ(game.nodes, recorded.nodes) << red.label;
        EXPECT_EQ(game.winner, recorded.winner) << red.label;
    }
}

} // namespace
