/*
 * Checks the rules of tic-tac-toe without a window, from one round through a match of several
 * rounds to the computer's choice of square. Games are written as strings of digits, one square
 * per move from 0 to 8, and a helper feeds them to a round or a match alike. A move answers with
 * nothing when it is accepted and with a reason when it is refused.
 */
#include <gtest/gtest.h>

#include "apps/games/tic_tac_toe/tic_tac_toe_cpu.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_game.h"
#include "lib/base/error.h"

namespace {

using enum TicTacToeRefusal;
using Mark = TicTacToeRound::Mark;
using Status = TicTacToeRound::Status;

template <typename Rules>
void play(Rules& rules, std::string_view squares) {
    // A failed assertion leaves this helper but not the test that called it, so the checks after
    // the call still run.
    for (const char digit : squares)
        ASSERT_EQ(rules.place(digit - '0'), std::nullopt) << squares;
}

TEST(TicTacToeRound, HasThePublishedNumberOfGames) {
    int games[4] = {};
    const auto explore = [&](const auto& self, const TicTacToeRound& round) -> void {
        ++games[static_cast<int>(round.status())];
        for (int square = 0; square < 9; ++square) {
            // Each branch plays on its own copy, so the squares tried next start from the same
            // position. A finished round refuses further moves, which ends the recursion.
            if (TicTacToeRound next = round; !next.place(square))
                self(self, next);
        }
    };
    explore(explore, TicTacToeRound());
    // Wins for X, wins for O and draws add up to 255168 games; entry 0 counts the unfinished
    // positions passed on the way and is not compared.
    EXPECT_EQ(std::tie(games[1], games[2], games[3]), std::tuple(131184, 77904, 46080));
}

TEST(TicTacToeRound, SaysWhyItRefusesAndReportsTheFirstLine) {
    TicTacToeRound round;
    // Leaves just square 0 free, with X holding 1, 2, 3 and 6. Taking it completes both 0-1-2 and
    // 0-3-6, and the first is the one reported.
    play(round, "14253768");
    EXPECT_EQ(round.place(-1), OUT_OF_RANGE);
    EXPECT_EQ(round.place(9), OUT_OF_RANGE);
    EXPECT_EQ(round.place(4), OCCUPIED);
    for (const int off_the_board : {-1, 9}) {
        EXPECT_EQ(round.cell(off_the_board), std::nullopt);
        EXPECT_FALSE(round.legal(off_the_board));
    }
    EXPECT_EQ(round.legal_squares(), std::vector{0});
    EXPECT_EQ(round.legal_mask(), 1);
    play(round, "0");
    EXPECT_EQ(round.winning_line(), (TicTacToeRound::Line{0, 1, 2}));
    EXPECT_EQ(std::tuple(round.ply(), round.turn(), round.status_name()), std::tuple(9, Mark::X, "x_wins"));
    // Square 12 is off the board too, but the end of the round is the reason given first.
    EXPECT_EQ(round.place(12), ROUND_OVER);
    EXPECT_EQ(round.legal_mask(), 0);

    round.reset();
    EXPECT_EQ(std::tuple(round.ply(), round.turn(), round.status_name()), std::tuple(0, Mark::X, "in_progress"));
    EXPECT_EQ(round.legal_mask(), 511);
    EXPECT_EQ(round.legal_squares(), (std::vector{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(round.winning_line(), std::nullopt);
    play(round, "012435768");
    EXPECT_EQ(round.status_name(), "draw");
    EXPECT_TRUE(round.legal_squares().empty());
}

TEST(TicTacToeGame, EndsWhenTheLeaderCannotBeCaught) {
    constexpr auto OPENER_WINS = "03142", OPENER_LOSES = "031485", DRAWN = "012435768";
    // The opener alternates, X first. In the first case X wins as opener and then O loses as
    // opener, so X leads by two with one round left and the match ends early.
    const std::tuple<int, std::vector<const char*>, Status> cases[] = {
        {3, {OPENER_WINS, OPENER_LOSES}, Status::X_WINS},
        {3, {DRAWN, OPENER_WINS, DRAWN}, Status::O_WINS},
        {2, {OPENER_WINS, OPENER_WINS}, Status::DRAW},
    };
    for (const auto& [length, rounds, status] : cases) {
        TicTacToeGame game(length);
        EXPECT_EQ(game.next_round(), ROUND_IN_PROGRESS);
        for (const char* squares : rounds) {
            // Refused before the first round, which is already open; later it moves the match on.
            game.next_round();
            play(game, squares);
        }
        EXPECT_EQ(game.status(), status);
        EXPECT_EQ(game.round_number(), std::ssize(rounds));
        EXPECT_EQ(game.place(8), MATCH_OVER);
        EXPECT_EQ(game.next_round(), MATCH_OVER);
    }
    EXPECT_THROW(TicTacToeGame(11), ArgumentError);
}

TEST(TicTacToeGame, StartsAfreshWithAsManyRoundsOrAValidNumber) {
    TicTacToeGame game;
    play(game, "03142");
    game.next_round();
    play(game, "031485");
    EXPECT_EQ(game.status_name(), "x_wins");
    for (const int rounds : {0, 11}) {
        EXPECT_FALSE(TicTacToeGame::valid_rounds(rounds));
        EXPECT_EQ(game.reset_with_rounds(rounds), ROUNDS_OUT_OF_RANGE);
        EXPECT_EQ(std::tuple(game.rounds(), game.completed_rounds()), std::tuple(3, 2));
    }
    game.reset();
    EXPECT_EQ(std::tuple(game.rounds(), game.completed_rounds(), game.status_name()), std::tuple(3, 0, "in_progress"));
    // The target is half the rounds, rounded down, plus one: 3 gives 2, 10 gives 6 and 1 gives 1.
    EXPECT_EQ(game.win_target(), 2);

    play(game, "0");
    EXPECT_EQ(game.reset_with_rounds(10), std::nullopt);
    EXPECT_EQ(std::tuple(game.rounds(), game.round().ply(), game.win_target()), std::tuple(10, 0, 6));
    EXPECT_EQ(game.reset_with_rounds(1), std::nullopt);
    EXPECT_EQ(game.win_target(), 1);
}

TEST(TicTacToeCpu, WinsThenBlocksThenTakesTheBestSquare) {
    // After "0314" O could block at 5 but wins at 2; after "014" it blocks the diagonal at 8. With
    // nothing urgent it takes the centre, then a corner. There is no choice when X is to move or
    // the round is over.
    const std::tuple<Mark, const char*, std::optional<int>> cases[] = {
        {Mark::O, "0314", 2}, {Mark::O, "031546", 2}, {Mark::X, "014", 8},    {Mark::O, "", 4},
        {Mark::X, "4", 0},    {Mark::X, "", {}},      {Mark::O, "03142", {}},
    };
    for (const auto& [opener, squares, choice] : cases) {
        TicTacToeRound round(opener);
        play(round, squares);
        EXPECT_EQ(TicTacToeCpu::select_cell(round), choice) << squares;
    }
}

} // namespace
