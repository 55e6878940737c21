/*
 * Checks a maze game at two levels: layout, marker and run rules called directly, then a whole
 * window driven by keys, clicks and skipped ticks on a test desktop. The window tests share a
 * fixture that opens the app and keeps a reference to its game, so input goes in through the
 * desktop and results are read back as counts, status text, machine state or pixels. Time is moved
 * on by skipping ticks, which makes step counts and slide positions exact. Tests that play must
 * first leave the start screen through the fixture's helper.
 */
#include <gtest/gtest.h>

#include "apps/games/theseus/theseus.h"
#include "apps/games/theseus/theseus_about_images.h"
#include "apps/games/theseus/theseus_addresses.h"
#include "apps/games/theseus/theseus_markers.h"
#include "lib/ui/clipboard.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

using enum TheseusRules::Direction;
using TheseusMazes::LAYOUTS;
using TheseusRules::CELLS;
using Tone = TheseusGame::Tone;

TEST(TheseusLayout, ButtonsAndGridAtEachSize) {
    const struct {
        Size client;
        Rect goal, behavior, step, about, first_cell;
    } cases[] = {
        {{520, 560},
         Rect::at(323, 54, 110, 26),
         Rect::at(388, 86, 116, 26),
         Rect::at(48, 484, 100, 32),
         Rect::at(450, 10, 54, 22),
         Rect::at(87, 125, 69, 69)},
        {{339, 560},
         Rect::at(226, 20, 106, 18),
         Rect::at(253, 40, 78, 16),
         Rect::at(6, 536, 77, 20), // clear of the grip
         Rect::at(291, 2, 42, 18),
         Rect::at(12, 138, 63, 63)},
    };
    for (const auto& test : cases) {
        const TheseusLayout layout(test.client);
        EXPECT_EQ(layout.button_rect(TheseusButton::GOAL), test.goal);
        EXPECT_EQ(layout.button_rect(TheseusButton::BEHAVIOR), test.behavior);
        EXPECT_EQ(layout.button_rect(TheseusButton::STEP), test.step);
        EXPECT_EQ(layout.button_rect(TheseusButton::ABOUT), test.about);
        EXPECT_EQ(layout.cell_rect({}), test.first_cell);
    }
    EXPECT_EQ(TheseusLayout({340, 330}).cell_rect({}), Rect::at(112, 125, 23, 23));
    // The grid is centred: five cells of 100 from x = 390 end at 890, which leaves 390 on the
    // right as well. In the window 340 wide above, 112 is left on one side and 113 on the other.
    EXPECT_EQ(TheseusLayout({1280, 720}).cell_rect({}), Rect::at(390, 128, 100, 100));
}

TEST(TheseusLayout, ThePointerFindsTheNearestInnerWall) {
    const TheseusLayout layout({520, 560});
    // Inner grid lines run through x = 156 (87 + 69) and y = 194 (125 + 69). The point (159, 196)
    // is 3 from the first and 2 from the second, so the horizontal wall wins; (166, 184) is 10
    // from both, and the tie goes to the vertical one. A wall is reached from 19 pixels away (x =
    // 175) but not from 20. The outer edge at x = 87 and a point just above the grid give no wall.
    const std::pair<Point, std::optional<TheseusWall>> cases[] = {
        {{156, 194}, {{CELLS[5], EAST}}}, {{159, 196}, {{CELLS[1], SOUTH}}}, {{166, 184}, {{CELLS[0], EAST}}},
        {{175, 155}, {{CELLS[0], EAST}}}, {{176, 155}, std::nullopt},        {{87, 135}, std::nullopt},
        {{156, 124}, std::nullopt},
    };
    for (const auto& [point, wall] : cases)
        EXPECT_EQ(layout.wall_at(point), wall) << point;
    // Five cells of 69 from x = 87 end at 432, which is the first column of pixels outside the
    // grid.
    EXPECT_EQ(layout.cell_at({431, 130}), CELLS[4]);
    EXPECT_EQ(layout.cell_at({432, 130}), std::nullopt);
    EXPECT_EQ(TheseusLayout({100, 100}).wall_at({45, 62}), (TheseusWall{CELLS[0], EAST}));
}

TEST(TheseusMarkers, TheGoalStaysInsideItsCellAtEverySize) {
    for (const int side : {18, 44, 68, 84, 120}) {
        Canvas canvas(side + 20, side + 20, Gfx::BLACK);
        const Rect whole = Rect::of(canvas.size()), cell = whole.inset(10);
        TheseusMarkers::draw_goal_marker(canvas, cell);
        // Black pixels of the whole canvas less those in the cell are the ones left black in the
        // border of 10 pixels. For side 18 the border has 38 * 38 - 18 * 18 = 1120 pixels, and a
        // single one painted by the marker makes the counts differ.
        const int64_t untouched_outside =
            count_pixels(canvas, whole, Gfx::BLACK) - count_pixels(canvas, cell, Gfx::BLACK);
        EXPECT_EQ(untouched_outside, whole.area() - cell.area()) << side;
    }
}

TEST(TheseusAboutImages, EveryPixelIsDecoded) {
    for (const Canvas* picture : {&TheseusAboutImages::tolvane(), &TheseusAboutImages::mouse()})
        EXPECT_EQ(count_pixels(*picture, picture->bounds(), Gfx::TRANSPARENT), 0);
}

TEST(TheseusGame, AnEndlessRunKeepsItsCountsButOnlyTheNewestTrail) {
    FakeMachine machine;
    TheseusGame game;
    game.step_once();
    // The west wall of cell 1 is also the east wall of cell 0, so these four toggles change both
    // inner walls of the two opposite corner cells. They come after the first step, when the run
    // has already begun.
    game.toggle_wall({CELLS[1], WEST});
    game.toggle_wall({CELLS[0], SOUTH});
    game.toggle_wall({CELLS[24], WEST});
    game.toggle_wall({CELLS[24], NORTH});
    // Starts at 1 because one step was taken before the walls were edited, so the total is 5000.
    for (int step = 1; step < 5000; ++step)
        game.step_once();
    EXPECT_EQ(game.counts().moves + game.counts().bumps, 5000);
    EXPECT_EQ(game.trail().segments().size(), 1024u);
    EXPECT_EQ(game.trail().segments().back().to, game.machine().position());
    // Cell 0 must still count as visited after thousands of steps, when the segments from the
    // start of the run may have been dropped by the limit of 1024.
    EXPECT_TRUE(game.trail().visited(CELLS[0]));
}

class TheseusWindow : public testing::Test {
protected:
    void start() {
        desktop.press("enter");
        desktop.skip(StartScreen::FADE_OUT_TICKS);
        desktop.skip(StartScreen::SCREEN_FADE_IN_TICKS);
    }
    // Presses the step key far more often than a solution needs; the surplus presses after the
    // goal must leave the step count alone, as the tests compare it with the number in the status
    // text.
    void step_until_solved() { desktop.type(std::string(500, 's')); }
    void click(TheseusButton button) { desktop.click(app->layout().button_rect(button).center()); }
    Point center_of(int cell) const { return app->layout().cell_rect(CELLS[cell]).center(); }
    Point center_of(TheseusWall wall) const { return app->layout().wall_rect(wall, 1).center(); }
    int64_t steps() const { return game.counts().steps; }

    // The order of these members matters: the app is opened on the desktop, and the game is a
    // reference into the app, so each must be built after the one it uses.
    TestDesktop desktop;
    std::shared_ptr<Theseus> app = desktop.open<Theseus>();
    const TheseusGame& game = app->game();
};

TEST_F(TheseusWindow, ARunStepsEveryTwelveTicksAndTheMouseSlides) {
    start();
    EXPECT_EQ(game.status_text(), "Edit the maze, then press Step or Run.");
    click(TheseusButton::RUN);
    EXPECT_EQ(game.status_text(), "Running Tolvane's autopilot...");
    desktop.skip(11);
    EXPECT_EQ(steps(), 0);
    desktop.skip(1);
    EXPECT_EQ(steps(), 1);

    desktop.press("p");
    desktop.skip(3);
    // Three ticks into the slide the progress is 112 of 256, so the mouse stands 69 * 112 / 256 =
    // 30 pixels right of the centre of cell 0. Pausing stops further steps, but the slide under
    // way still runs to cell 1.
    EXPECT_EQ(desktop.pixel(center_of(0).moved(69 * 112 / 256, 0)), Theme::accent());
    desktop.skip(100);
    EXPECT_EQ(desktop.pixel(center_of(1)), Theme::accent());
    EXPECT_EQ(steps(), 1);
}

TEST_F(TheseusWindow, ARunWaitsForTheFocusAndForTheAboutPanel) {
    start();
    desktop.press("p");
    desktop.skip(12);
    desktop.skip(3);
    desktop.open<App>();
    desktop.skip(100);
    desktop.close();
    // The tick counter has gone on by 100 while another app had the focus, yet the slide stands
    // where it was after three ticks.
    EXPECT_EQ(game.motion().progress(HW::hw_ticks()), 112);

    // Regaining the focus starts a new wait of twelve ticks: with the three from before counted,
    // these eleven would already have brought the second step. Closing the panel starts the wait
    // again too, and the keys typed while it is open must not step the game.
    desktop.skip(11);
    desktop.type("asg");
    desktop.skip(100);
    desktop.press("esc");
    desktop.skip(11);
    EXPECT_EQ(steps(), 1);
    desktop.skip(1);
    EXPECT_EQ(steps(), 2);
}

TEST_F(TheseusWindow, SolvesRetracesAndForgets) {
    start();
    step_until_solved();
    const int64_t explored = steps();
    EXPECT_EQ(game.status_text(), fmt::format("Solved in {} steps! Press Trace to retrace.", explored));
    EXPECT_EQ(game.status_tone(), Tone::SUCCESS);
    // Running a maze that is already solved adds no steps; the run ends by itself and the status
    // drops its hint about Trace.
    desktop.press("p");
    desktop.skip(12);
    EXPECT_EQ(game.status_text(), fmt::format("Solved in {} steps.", explored));
    EXPECT_FALSE(game.running());

    desktop.press("t");
    EXPECT_EQ(game.status_text(), "Retracing the learned route...");
    step_until_solved();
    EXPECT_EQ(game.status_text(), fmt::format("Retraced the learned route in {} steps!", steps()));
    EXPECT_EQ(game.counts().bumps, 0);
    EXPECT_LT(steps(), explored);

    desktop.press("r");
    EXPECT_EQ(game.status_text(), "Reset: memory cleared. Press Step or Run.");
    step_until_solved();
    // With the memory cleared, the search has to repeat the first exploration step for step, so
    // the count is the same again.
    EXPECT_EQ(steps(), explored);
}

TEST_F(TheseusWindow, ARetraceThatCannotArriveTimesOut) {
    start();
    // These are the two inner walls of the corner cell 24; once they are toggled the learned route
    // cannot be completed.
    desktop.click(center_of({CELLS[24], WEST}));
    desktop.click(center_of({CELLS[24], NORTH}));
    desktop.press("t");
    // A hundred step periods leave time for far more than 25 moves, so a count of exactly 25 shows
    // that the run stopped at the limit and did not go on exploring.
    for (int step = 0; step < 100; ++step)
        desktop.skip(TheseusGame::STEP_TICKS);
    EXPECT_EQ(game.status_text(), "Goal run timed out after 25 entries; back to exploring.");
    EXPECT_EQ(game.status_tone(), Tone::WARNING);
    EXPECT_EQ(game.counts().moves, 25);
    EXPECT_FALSE(game.retracing());
}

TEST_F(TheseusWindow, ADragTogglesEachWallOnceAndEditsOutliveABehaviourChange) {
    start();
    TheseusMaze expected = LAYOUTS[0].maze();
    desktop.mouse_down(center_of({CELLS[0], EAST}));
    // The first move lands on the wall that the press already toggled, and the second in each pair
    // shifts by two pixels within the same wall. Neither may toggle it back, so the expected maze
    // changes once per wall.
    for (const int cell : {0, 1, 2}) {
        desktop.move(center_of({CELLS[cell], EAST}));
        desktop.move(center_of({CELLS[cell], EAST}).moved(2, 2));
        expected.toggle_wall({CELLS[cell], EAST});
    }
    desktop.mouse_up(center_of(3));
    // From cell 0 the cursor cannot go up; right takes it to cell 1 and down to cell 6, whose
    // north wall Shift+Up toggles. Shift+B then changes the search without touching the maze.
    for (const char* chord : {"up", "right", "down", "shift+up", "shift+b"})
        desktop.press(chord);
    expected.toggle_wall({CELLS[6], NORTH});
    EXPECT_EQ(game.machine().maze(), expected);
    EXPECT_EQ(game.status_text(), "Search: Wall follower");
    EXPECT_EQ(desktop.pixel(center_of({CELLS[1], EAST})), Theme::TEXT);

    // Going to the neighbouring layout and back loads the first one afresh, without the edits.
    desktop.type("Mm");
    EXPECT_EQ(game.machine().maze(), LAYOUTS[0].maze());
}

TEST_F(TheseusWindow, PlacingTheGoalRestartsOnlyASolvedRun) {
    start();
    desktop.type("ss");
    for (const char* chord : {"shift+tab", "shift+left", "enter"})
        desktop.press(chord);
    // Row comes first and both numbers count from zero: (4,3) is cell 4 * 5 + 3 = 23. The two
    // steps already taken survive, as the maze was not solved yet.
    EXPECT_EQ(game.status_text(), "Goal set to (4,3).");
    EXPECT_EQ(steps(), 2);

    step_until_solved();
    // The goal tool is still selected, so a plain click places it. On a solved run this also puts
    // the mouse back at its start and clears the steps.
    desktop.click(center_of(7));
    EXPECT_EQ(game.machine().goal(), CELLS[7]);
    EXPECT_EQ(game.machine().position(), CELLS[0]);
    EXPECT_EQ(steps(), 0);

    click(TheseusButton::START);
    desktop.click(center_of(13));
    EXPECT_EQ(game.status_text(), "Start set to (2,3).");
    EXPECT_EQ(game.machine().position(), CELLS[13]);
}

TEST_F(TheseusWindow, RandomMazesFollowOneSeriesOfSeeds) {
    start();
    desktop.type("gm");
    EXPECT_EQ(game.status_text(), "Layout: Ostrel");
    desktop.type("pD");
    EXPECT_EQ(game.status_text(), "Random difficulty: Hard. Press Randomize for a new maze.");
    EXPECT_TRUE(game.running());

    click(TheseusButton::RANDOMIZE);
    // The seed is the second of the series because the G key took the first; changing the layout
    // or the difficulty must not use one up.
    const auto second = generate(TheseusMazes::DIFFICULTIES[2], 1013916571);
    EXPECT_EQ(game.machine().maze(), second.maze);
    EXPECT_EQ(game.cursor(), second.start_cell);
    EXPECT_EQ(game.status_text(), fmt::format("Random maze: Hard (path {})", second.path_length));
    EXPECT_FALSE(game.running());
}

TEST_F(TheseusWindow, OnlyLinksInViewCanBePressed) {
    const TheseusAboutPanel& about = app->about();
    click(TheseusButton::ABOUT);
    EXPECT_EQ(about.body_rect(), Rect::at(30, 62, 460, 464));
    desktop.press("2");
    EXPECT_EQ(Clipboard::text(), TheseusAddresses::PROJECT);
    EXPECT_EQ(about.focus(), 0);

    // Scrolls until the top of the first link reaches the panel's last row of pixels; the limit on
    // the scroll keeps the loop from running forever. The link's rectangle then covers a point
    // where the link is not in view, and a click there must leave the clipboard as it was.
    while (about.link_rect(0).top() >= about.panel_rect().bottom() - 1 && about.scroll() < about.max_scroll())
        desktop.press("down");
    const Point hidden{100, about.panel_rect().bottom() - 1};
    ASSERT_TRUE(about.link_rect(0).contains(hidden));
    desktop.click(hidden);
    EXPECT_EQ(Clipboard::text(), TheseusAddresses::PROJECT);

    desktop.wheel(hidden, 20);
    desktop.click(about.link_rect(0).center());
    EXPECT_EQ(about.status(), fmt::format("Link copied: {}", TheseusAddresses::REFERENCE));
    desktop.click({5, 300});
    EXPECT_FALSE(about.is_open());
    // The start screen was never left in this test, so it has to be there again once the panel
    // closes.
    EXPECT_TRUE(app->start_open());
}

} // namespace
