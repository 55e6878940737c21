/*
 * Runs the checkers window on a test desktop and follows a turn from the click to the computer's
 * answer and its animation. A click goes to the game, which hands Black's turn to a scheduler task
 * named "checkers ai"; the hops it finds are played at once, while the picture shows them one
 * after another. Time moves only when a test asks for ticks or frames, so the moments before,
 * during and after a search can be looked at separately. Some tests use a game, a layout or the
 * computer's player without the window.
 */
#include <set>

#include <gtest/gtest.h>

#include "apps/games/checkers/checkers.h"
#include "apps/games/checkers/checkers_art.h"
#include "apps/games/checkers/checkers_painter.h"
#include "apps/games/checkers/checkers_search.h"
#include "lib/sched/scheduler.h"
#include "tests/support/games/game_desktop.h"
#include "tests/support/pictures/pictures.h"
#include "tests/unit/apps/games/checkers/positions.h"

namespace {

using Mode = CheckersGame::Mode;

class CheckersWindow : public testing::Test {
protected:
    // Without a frame, so that the computer's task has not run afterwards.
    void click(std::initializer_list<int> squares) {
        for (const int square : squares) {
            const Point center = checkers->layout().square_rect(square).center();
            // The press alone, given straight to the window: the board acts on it without waiting
            // for the release.
            checkers->mouse({MouseEvent::Kind::DOWN, center.x, center.y, MouseButton::LEFT});
        }
    }

    // Finds the running search by its name. A task that has ended may still be listed, so it must
    // also be alive.
    std::optional<Pid> search_task() {
        for (const auto& task : desktop.sched().tasks()) {
            if (task->name() == "checkers ai" && task->alive())
                return task->pid();
        }
        return std::nullopt;
    }

    GameDesktop desktop;
    std::shared_ptr<DrawCounted<Checkers>> checkers = desktop.start<Checkers>("1");
    // Refers into the window, so it is not to be used once checkers has been reset.
    const CheckersGame& game = checkers->game();
};

TEST(CheckersLayout, FollowsTheWindow) {
    const std::tuple<Size, Rect, Rect> cases[] = {
        {{480, 580}, Rect::at(28, 72, 424, 424), Rect::at(320, 510, 144, 32)},
        // The last button keeps clear of the grip in the window's corner.
        {{270, 400}, Rect::at(11, 71, 248, 248), Rect::at(177, 365, 80, 24)},
        {{200, 120}, Rect::at(80, 35, 40, 40), Rect::at(130, 85, 57, 24)},
    };
    for (const auto& [client, board, last_button] : cases) {
        const CheckersLayout layout(client);
        EXPECT_EQ(layout.board.bounds(), board);
        EXPECT_EQ(layout.buttons.rect(2), last_button);
        // The top left corner is a light square and belongs to no piece. The top right one is
        // square 3; right() lies just outside the board, hence the pixel before it.
        EXPECT_EQ(layout.hit(board.origin()).square, std::nullopt);
        EXPECT_EQ(layout.hit({board.right() - 1, board.top()}).square, 3);
    }
}

// The smallest window has the smallest board, 5 pixels a square, and its pieces still show on it.
TEST_F(CheckersWindow, TheSmallestBoardShowsItsPieces) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    ASSERT_EQ(checkers->layout().board.bounds().width(), 40);
    // Counts the different colours in a square: a bare square has one, and a piece must add at
    // least another.
    const auto colors_on = [&](int square) {
        const Rect cell = checkers->layout().square_rect(square);
        std::set<Color> colors;
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                colors.insert(desktop.pixel({x, y}));
        return colors.size();
    };
    EXPECT_EQ(colors_on(16), 1u) << "an empty square";
    // The first and last men of both sides, which start on 0 to 11 and 20 to 31.
    for (const int square : {0, 11, 20, 31})
        EXPECT_GT(colors_on(square), 1u) << "the piece on square " << square;
    EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});
}

TEST_F(CheckersWindow, GuidesThePlayerThroughAForcedMultipleCapture) {
    desktop.click(checkers->layout().buttons.rect(CheckersLayout::TWO_BUTTON).center());
    // The steps build on each other. 21 stays selected after the wrong destination 12, so 17 alone
    // completes the move. The long step ends with Black going from 9 to 13, which lets Red's 16
    // take 13 and land on 9; 23 can take nothing and is refused.
    const std::pair<std::vector<int>, const char*> steps[] = {
        {{28}, "That piece cannot move."}, {{21, 12}, "Choose a highlighted destination."},
        {{17}, "Black to move"},           {{10, 15, 20, 16, 6, 10, 25, 21, 9, 13}, "A capture is required."},
        {{23}, "A capture is required."},
    };
    for (const auto& [squares, status] : steps) {
        for (const int square : squares)
            click({square});
        EXPECT_EQ(game.status_text(), status);
    }

    CheckersGame jumping(Mode::TWO_PLAYERS,
                         CheckersState(board_of("...b .... .b.. .... .b.. .r.r", CheckersPlayer::RED)));
    for (const int square : {21, 14, 23})
        jumping.handle_cell(square);
    // In the middle of a multiple jump the selection cannot be given up, nor moved to 23: the
    // piece on 14 has to go on to 5.
    jumping.clear_selection();
    EXPECT_EQ(jumping.selected(), 14);
    EXPECT_EQ(jumping.message(), "Continue the jump with the selected piece.");
    jumping.handle_cell(5);
    EXPECT_EQ(jumping.status_text(), "Black to move");
}

// An idle window costs the desktop nothing at each frame; the search and the notice of a capture want their ticks.
TEST_F(CheckersWindow, IsTickedOnlyWhileItsPictureMovesOrTheComputerThinks) {
    EXPECT_EQ(desktop.ticks_in(20, *checkers), 0) << "after the fade";
    click({21, 17});
    EXPECT_EQ(desktop.ticks_in(5, *checkers), 5) << "in the slide";
    ASSERT_TRUE(desktop.advance_until([&] { return !game.computer_turn(); }));
    // The answer has been played but still slides, and the slide needs its ticks.
    desktop.skip(CheckersAnimation::HOP_TICKS);
    EXPECT_EQ(desktop.ticks_in(20, *checkers), 0) << "after the answer's slide";

    desktop.click(checkers->layout().buttons.rect(CheckersLayout::TWO_BUTTON).center());
    click({21, 17, 10, 15, 20, 16, 6, 10, 25, 21, 9, 13});
    ASSERT_EQ(game.status_text(), "A capture is required.");
    // Lets the last slide end, so that the 20 ticks counted next are due to the notice alone.
    desktop.skip(CheckersAnimation::HOP_TICKS);
    EXPECT_EQ(desktop.ticks_in(20, *checkers), 20) << "with a capture required";
}

TEST_F(CheckersWindow, KeepsTheCursorOnDarkSquares) {
    // A step up or down cannot keep its column, since the square there is light. Down goes from 17
    // to 21, 24 and 28, one column to the left each time, and at the bottom row the cursor stays.
    const std::pair<const char*, int> walk[] = {{"left", 20}, {"up", 16},   {"right", 17}, {"down", 21},
                                                {"down", 24}, {"down", 28}, {"down", 28}};
    for (const auto& [key, square] : walk) {
        desktop.press(key);
        EXPECT_EQ(game.cursor(), square) << key;
    }
}

TEST_F(CheckersWindow, TheComputerAnswersFromItsTaskEvenIfThatIsKilled) {
    for (const bool killed : {false, true}) {
        desktop.press("n");
        click({21, 17});
        // Worked out here from the same position before the task has run, so it tells what the
        // task must find.
        const auto answer = CheckersSearch(CheckersAI::EASY).select_full_ai_turn(game.state());
        desktop.frame();
        EXPECT_EQ(game.status_text(), "Computer is thinking…");
        // A press during the computer's turn selects nothing and is answered with a message.
        click({22});
        EXPECT_EQ(game.message(), "Wait for the computer.");
        if (killed)
            desktop.sched().kill(search_task().value());
        ASSERT_TRUE(desktop.advance_until([&] { return !game.computer_turn(); }));
        EXPECT_EQ(game.last_hop(), answer.back());
        EXPECT_EQ(game.status_text(), "Red (you) to move");
    }
    // The 30 ticks cover the slide of the answer and the rest after it: one draw per tick of the
    // slide, then none.
    EXPECT_EQ(desktop.draws_in(30, *checkers), CheckersAnimation::HOP_TICKS);
}

TEST_F(CheckersWindow, AMinimizedWindowStillGetsTheComputersTurn) {
    click({21, 17});
    desktop.wm().minimize(checkers->window());
    // Waits for the task itself to end. Two moves by then, Red's and the answer, show that the
    // turn did not wait for the window to be shown.
    ASSERT_TRUE(desktop.advance_until([&] { return !search_task(); }));
    EXPECT_FALSE(game.computer_turn());
    EXPECT_EQ(game.state().move_count(), 2u);
}

// No desktop is made here, so there is no scheduler to carry a task. The callback has run by the
// time the call returns, and handed can be read right after it.
TEST(CheckersComputer, WithoutASchedulerAnswersInsideTheCall) {
    CheckersState state;
    state.apply_hop(21, 17);
    std::optional<CheckersMoves> handed;
    CheckersComputer computer;
    computer.start_computer_turn(state, [&](const CheckersMoves& hops) { handed = hops; });
    EXPECT_EQ(handed, CheckersSearch(CheckersAI::EASY).select_full_ai_turn(state));
    EXPECT_FALSE(computer.searching());
}

TEST_F(CheckersWindow, ANewGameOrClosingStopsTheSearch) {
    // The first round stops the search before a frame has passed, the second after one. The 20
    // ticks that follow would bring out a late answer, which must not be played into the new game.
    click({21, 17});
    desktop.press("n");
    EXPECT_FALSE(search_task());
    desktop.advance(20);
    EXPECT_EQ(game.state().move_count(), 0u);

    click({21, 17});
    desktop.frame();
    ASSERT_TRUE(search_task());
    desktop.close();
    // Gives up the test's own hold on the window, so that it does not keep it alive after closing.
    checkers.reset();
    desktop.advance(20);
    EXPECT_FALSE(search_task());
}

TEST_F(CheckersWindow, AnimatesALongTurnHopByHop) {
    CheckersGame long_turn(Mode::COMPUTER, CheckersState(board_of(NINE_CAPTURES, CheckersPlayer::BLACK)));
    const CheckersMoves hops = CheckersSearch(CheckersAI::EASY).select_full_ai_turn(long_turn.state());
    // Plays all nine hops at once: the state already says that Black has won, while the picture is
    // still at the first hop.
    long_turn.play(hops);
    EXPECT_EQ(long_turn.status_text(), "Black wins!");

    // Has to match the window's size, because the squares below are taken from the window's
    // layout.
    Canvas canvas(480, 580);
    for (const CheckersMove& hop : hops) {
        // At the start of each hop the piece must stand whole on the square it leaves. The equal
        // count over the whole canvas shows that no second disc is left behind or drawn ahead.
        CheckersPainter(canvas, long_turn, {}, 0).draw();
        const int on_square = count_pixels(canvas, checkers->layout().square_rect(hop.from), CheckersArt::BLACK_DISC);
        EXPECT_GT(on_square, 100);
        EXPECT_EQ(count_pixels(canvas, canvas.bounds(), CheckersArt::BLACK_DISC), on_square);
        // Moves the clock on by one slide, to the moment when the next hop begins.
        desktop.skip(CheckersAnimation::HOP_TICKS);
    }
}

} // namespace
