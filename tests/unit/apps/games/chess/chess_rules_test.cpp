/*
 * Plays chess positions through the rules, the evaluator and the search, and compares the results
 * with fixed numbers or with a slower reference. Positions come from from_fen or the normal start,
 * played moves them on, and perft counts the leaves below them. The search is held against
 * plain_minimax, which shares its leaf_score, so a difference points to the walk through the tree
 * and not to the scoring.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "apps/games/chess/chess_evaluator.h"
#include "apps/games/chess/chess_search_session.h"
#include "tests/unit/apps/games/chess/fen.h"

namespace {

using Status = ChessState::Status;

constexpr auto START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0";
constexpr auto KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0";

ChessMove move_of(std::string_view squares) {
    return {square(squares), square(squares.substr(2))};
}

// Works on its own copy, so the caller's state stays as it was. A refused move fails the test but
// does not stop the rest of the line.
ChessState played(ChessState state, std::string_view moves) {
    for (const auto& squares : Text::words(moves))
        EXPECT_TRUE(state.apply_move(move_of(squares))) << squares;
    return state;
}

// Needs a depth of at least 1. The last ply is counted by the size of its move list and not
// played, which saves a whole level of positions.
size_t perft(const ChessState& state, int depth) {
    const ChessMoves moves = state.legal_moves();
    if (depth == 1)
        return moves.size();
    size_t leaves = 0;
    for (const ChessMove& legal : moves)
        leaves += perft(state.after(legal), depth - 1);
    return leaves;
}

TEST(ChessRules, MatchThePublishedPerftCounts) {
    const std::pair<const char*, std::vector<size_t>> cases[] = {
        {START, {20, 400, 8902, 197281}},
        {KIWIPETE, {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1", {44, 1486, 62379}},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0", {218}},
    };
    for (const auto& [fen, counts] : cases) {
        for (size_t depth = 1; depth <= counts.size(); ++depth)
            EXPECT_EQ(perft(from_fen(fen), depth), counts[depth - 1]) << fen << " at depth " << depth;
    }
}

TEST(ChessRules, MatchThePerftCountOfFivePlies) {
    EXPECT_EQ(perft(ChessState(), 5), 4865609u);
}

// A search that settles ties by the first move depends on this order. The opening begins with the
// knights on b1 (1) and g1 (6), then the pawn on a2 (8).
TEST(ChessRules, GenerateMovesInAFixedOrder) {
    const ChessMoves opening = ChessState().legal_moves();
    EXPECT_EQ(ChessMoves(opening.begin(), opening.begin() + 6),
              (ChessMoves{{1, 16}, {1, 18}, {6, 21}, {6, 23}, {8, 16}, {8, 24}}));

    using enum ChessKind;
    // The pawn on a7 (48) can step to a8 (56) or take on b8 (57), which sets the last flag. With
    // no kings on the board, these eight moves are the whole list.
    ChessMoves promotions;
    for (const int to : {56, 57}) {
        for (const ChessKind kind : {QUEEN, ROOK, BISHOP, KNIGHT})
            promotions.push_back({48, to, kind, to == 57});
    }
    EXPECT_EQ(from_fen("1n6/P7/8/8/8/8/8/8 w - - 0").legal_moves(), promotions);
}

TEST(ChessRules, KeepCountersAndHash) {
    EXPECT_EQ(ChessState().snapshot(), from_fen(START).snapshot());
    EXPECT_EQ(ChessState().state_hash(), 0xDFEE57C5u);
    EXPECT_EQ(played({}, "e2e4").state_hash(), 0xD886D6B4u);
    // The pawn move g2g4 sets the clock back to 0 and the queen's move makes it 1. Two full turns
    // have passed, so the third is next.
    const auto mated = played({}, "f2f3 e7e5 g2g4 d8h4").snapshot();
    EXPECT_EQ(mated.halfmove_clock, 1);
    EXPECT_EQ(mated.fullmove_number, 3);
}

TEST(ChessRules, PlayTheLegalMoveWhateverTheCallersFlags) {
    // The caller names just two squares, so castling must bring the rook along, and en passant
    // must clear the pawn from d5.
    EXPECT_EQ(played(from_fen(KIWIPETE), "e1g1").at(square("f1")).kind(), ChessKind::ROOK);
    EXPECT_TRUE(played({}, "e2e4 a7a6 e4e5 d7d5 e5d6").at(square("d5")).is_empty());

    ChessState state = from_fen("8/P7/8/8/8/8/8/K6k w - - 0");
    const auto before = state.snapshot();
    EXPECT_FALSE(state.apply_move(move_of("a7a8"))) << "a promotion must name its piece";
    EXPECT_FALSE(state.apply_move(move_of("a1a3")));
    EXPECT_EQ(state.snapshot(), before);
}

TEST(ChessRules, RankMateAboveTheFiftyMoveDrawAndThatAboveCheck) {
    // The queen's move takes the clock from 99 to 100, so the draw competes with stalemate, mate
    // and check. In the last case bare kings reach the same position a third time, and play still
    // goes on.
    const std::tuple<const char*, const char*, Status> cases[] = {
        {START, "f2f3 e7e5 g2g4 d8h4", Status::CHECKMATE},
        {START, "e2e4 f7f6 d1h5", Status::CHECK},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 99", "f1f7", Status::STALEMATE},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 99", "f1f8", Status::CHECKMATE},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 99", "f1h1", Status::DRAW_50_MOVE},
        {"7k/8/8/8/8/8/8/K7 w - - 0", "a1a2 h8h7 a2a1 h7h8 a1a2 h8h7 a2a1 h7h8", Status::IN_PLAY},
    };
    for (const auto& [fen, moves, status] : cases)
        EXPECT_EQ(played(from_fen(fen), moves).status(), status) << moves;
}

TEST(ChessEvaluator, ScoresMaterialAndPlacement) {
    using ChessEvaluator::evaluate;
    EXPECT_EQ(evaluate({}), 0);
    EXPECT_EQ(evaluate(played({}, "e2e4")), 40);
    // Scores are from White's side. The queens stand on the mirror squares c7 and c2 yet count 900
    // and 905, so Black's placement values are not White's with the ranks flipped.
    EXPECT_EQ(evaluate(from_fen("4k3/2q5/8/8/8/8/8/4K3 w - - 0")), -900);
    EXPECT_EQ(evaluate(from_fen("4k3/8/8/8/8/8/2Q5/4K3 w - - 0")), 905);
    EXPECT_EQ(evaluate(played({}, "f2f3 e7e5 g2g4 d8h4")), -999999);
}

// Minimax without pruning, as the reference.
int plain_minimax(const ChessState& state, int depth) {
    // leaf_score has to answer at depth 0 and where no move is left, since the maximum or minimum
    // of an empty list is undefined.
    if (const auto score = ChessSearch::leaf_score(state, depth))
        return *score;
    std::vector<int> scores;
    for (const ChessMove& legal : state.legal_moves())
        scores.push_back(plain_minimax(state.after(legal), depth - 1));
    return state.turn() == ChessColor::WHITE ? std::ranges::max(scores) : std::ranges::min(scores);
}

TEST(ChessSearch, ChoosesTheFirstMoveOfTheUnprunedBestValue) {
    for (const auto& [start, depth] : {std::pair{ChessState(), 2}, {from_fen(KIWIPETE), 2}, {ChessState(), 1}}) {
        ChessState state = start;
        for (int ply = 0; ply < 4; ++ply) {
            ChessSearchSession session(state, depth);
            session.step(1'000'000);
            const int best = plain_minimax(state, depth);
            const ChessMoves moves = state.legal_moves();
            ASSERT_EQ(session.best_value(), best);
            // Finds the first move whose value, searched one ply less deep, equals the best.
            // Pruning must not let a later equal move win.
            ASSERT_EQ(session.best_move(), *std::ranges::find(moves, best, [&](const ChessMove& legal) {
                          return plain_minimax(state.after(legal), depth - 1);
                      }));
            state.apply_move(*session.best_move());
        }
    }
}

TEST(ChessSearch, MatesRatherThanWinningMaterialAndHasNoMoveWhenMated) {
    const ChessState state = from_fen("r5k1/8/8/5n2/7N/8/1r6/7K b - - 0");
    ChessSearchSession session(state, 2);
    session.step();
    EXPECT_FALSE(session.done());
    session.step(1'000'000);
    // The knight could take the one on h4, but the rook mates on a1. Inside the search that mate
    // is worth -901000, not the -999999 that evaluate gives a mated White.
    EXPECT_EQ(session.best_move(), move_of("a8a1"));
    EXPECT_EQ(session.best_value(), -901000);
    EXPECT_EQ(ChessSearch::select_ai_move(state, 3), move_of("a8a1"));
    EXPECT_EQ(ChessSearch::select_ai_move(played(state, "a8a1"), 2), std::nullopt);
}

} // namespace
