/*
 * Checks the tic-tac-toe window from its geometry and drawn marks up to whole matches played with
 * keys and clicks. The window tests start the game for one or two players and compare its status
 * text, pixels and told texts after each piece of input. Here the digit keys count squares from 1,
 * while cell indexes count from 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apps/games/tic_tac_toe/tic_tac_toe.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_art.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/games/game_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

using TicTacToeArt::MARK_O_COLOR;
using TicTacToeArt::MARK_X_COLOR;

TEST(TicTacToeLayout, FollowsTheWindow) {
    const TicTacToeLayout full({480, 560}), smallest({200, 120});
    EXPECT_EQ(full.board, Rect::at(35, 82, 410, 410));
    EXPECT_EQ(full.cells.rect(0), Rect::at(49, 96, 124, 124));
    EXPECT_EQ(full.buttons.rect(1), Rect::at(244, 504, 170, 32));
    // Cell 0 ends before x = 173 (49 + 124), so x = 175 lies in the gap beside it and hits
    // nothing.
    EXPECT_EQ(full.hit({175, 100}), BoardHit{});
    EXPECT_EQ(smallest.cells.rect(0), Rect::at(84, 42, 9, 9));
    EXPECT_EQ(smallest.buttons.rect(1), Rect::at(103, 88, 85, 24)) << "clear of the grip";
}

// A stroke's lines step across and down in turn: lines offset along both at once would leave gaps between them.
TEST(TicTacToeArt, AnXHasSolidArms) {
    for (const int half : {8, 12, 30}) {
        Canvas canvas(80, 80, Gfx::BLACK);
        const Point center{40, 40};
        TicTacToeArt::mark(canvas, TicTacToeRound::Mark::X, center, {half, 255, Gfx::BLACK});
        // Stops four short of each tip, so that the pixels checked beside the arm are still within
        // the stroke. For a half of 8 it goes from -4 to 4.
        for (int along = 4 - half; along <= half - 4; ++along) {
            for (const Point arm : {Point{along, along}, Point{along, -along}}) {
                const Point on_arm = center + arm;
                for (const Point beside : {Point{}, Point{1, 0}, Point{0, 1}})
                    EXPECT_EQ(canvas.get(on_arm.x + beside.x, on_arm.y + beside.y), MARK_X_COLOR)
                        << half << " at " << along;
            }
        }
    }
}

TEST(TicTacToeWindow, TellsTwoPlayersWhereTheMatchStands) {
    GameDesktop desktop;
    const auto window = desktop.start<TicTacToe>("2");
    // The steps share one match, so their order matters. The space takes the centre, which is why
    // 5 is refused next. With 1238 X completes 2-5-8; O opens round two, and X's 4-5-6 gives it
    // two wins of three, enough for the match.
    const std::pair<const char*, const char*> steps[] = {
        {"% ", "Round 1 of 3  •  O to move"},
        {"5", "That square is already taken."},
        {"n", "Finish this round before starting the next."},
        {"1238", "X wins round 1!"},
        {"9", "This round is over. Start the Next Round."},
        {"n142596", "X wins the match!"},
        {"n", "This match is over. Start a New Match."},
        {"r123546879", "Round 1 is drawn."},
    };
    for (const auto& [keys, status] : steps) {
        desktop.type(keys);
        EXPECT_EQ(window->play().status_text(), status) << keys;
    }
}

TEST(TicTacToeWindow, TheComputerAnswersAtOnceAndOpensTheSecondRound) {
    GameDesktop desktop;
    const auto window = desktop.start<TicTacToe>("1");
    const TicTacToeLayout layout = window->layout();
    const Point first_pip{223, 20}, second_pip{240, 20};

    desktop.click(layout.cells.rect(1).center());
    // It is X's turn again straight after the click because the computer has already answered. Its
    // mark is in the game at once and is merely drawn growing.
    EXPECT_EQ(window->play().status_text(), "Round 1 of 3  •  X (You) to move");
    EXPECT_EQ(window->play().cursor(), 4);
    EXPECT_EQ(desktop.pixel(layout.cells.rect(1).center()), MARK_X_COLOR);
    EXPECT_EQ(count_pixels(desktop.canvas(), layout.cells.rect(4).inset(8), MARK_O_COLOR), 0) << "still growing";
    // The window redraws for as long as the mark grows and then rests, so 30 ticks bring no more
    // draws than the animation has.
    EXPECT_EQ(desktop.draws_in(30, *window), TicTacToePlay::PLACE_TICKS);
    EXPECT_GT(count_pixels(desktop.canvas(), layout.cells.rect(4).inset(8), MARK_O_COLOR), 500);
    EXPECT_EQ(desktop.pixel(first_pip), Theme::YELLOW);

    // X takes cell 0 and threatens the top row, so O blocks at 2. X then takes cell 3, and O
    // completes the diagonal 2-4-6.
    desktop.type("14");
    EXPECT_EQ(window->play().status_text(), "O wins round 1!");
    EXPECT_EQ(desktop.pixel(layout.cells.rect(4).center()), MARK_O_COLOR) << "the winning line";
    EXPECT_EQ(desktop.pixel(first_pip), MARK_O_COLOR);
    EXPECT_EQ(desktop.pixel(second_pip), Theme::BORDER);

    desktop.click(layout.buttons.rect(TicTacToeLayout::NEXT_BUTTON).center());
    // The loser of round one does not open again: O starts, and the computer takes the centre
    // before the player has moved.
    EXPECT_EQ(window->play().game().round().cell(4), TicTacToeRound::Mark::O);
    EXPECT_EQ(desktop.pixel(second_pip), Theme::YELLOW);
}

// The scores, the status line, the buttons and the hint are each told as drawn, and fit, fresh and with a long refusal.
TEST(TicTacToeWindow, AtEverySizeEachTextFitsItsBox) {
    GameDesktop desktop;
    const auto window = desktop.start<TicTacToe>("2");
    for (const Size size : USERS_SIZES) {
        desktop.resize(size);
        // The empty string checks the fresh match; "11" asks for the same square twice, which
        // brings up the long refusal.
        for (const std::string_view keys : {"", "11"}) {
            desktop.type(keys);
            EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " after \"" << keys << '"';
        }
        // Starts a new match so that the next size begins with an empty board.
        desktop.type("r");
    }
    desktop.resize({480, 560});
    desktop.type("11");
    const auto texts = told_texts(*window);
    EXPECT_EQ(texts.at("status"), "That square is already taken.");
    EXPECT_EQ(texts.at("X wins"), "X 0");
    EXPECT_EQ(texts.at("draws"), "Draws 0");
    EXPECT_EQ(texts.at("button 0"), "Next Round");
    EXPECT_EQ(texts.at("hint"), "Arrows + Enter place  •  N next round  •  R new match");
}

} // namespace
