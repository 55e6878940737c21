/*
 * Checks a runner that grows by collecting gems in a cave, first as bare rules and then inside its
 * window. The rule tests turn and step a run directly, with dice of a fixed seed. The window tests
 * reach a run through keys, clicks and ticks, where a step falls due only after step_ticks()
 * ticks. Cells are numbered row by row, 26 to a row, so the start at 214 = 8 * 26 + 6 is column 6
 * of row 8.
 */
#include <gtest/gtest.h>

#include "apps/games/roda_rav/roda_rav.h"
#include "lib/desktop/window.h"
#include "tests/support/games/game_desktop.h"

namespace {

using enum CaveRun::Phase;

constexpr Point UP = CaveRun::UP, DOWN = CaveRun::DOWN, LEFT = CaveRun::LEFT, RIGHT = CaveRun::RIGHT;
constexpr const char* BEST_FILE = "roda-rav.best";

// A round trip through every cell: to and fro along the rows, and back up the first column.
Point tour_direction(const CaveRun& run) {
    const auto [x, y] = CaveRun::place_of(run.head());
    if (x == 0)
        return y == 0 ? RIGHT : UP;
    // Even rows lead right, odd ones left as far as column 1, which keeps column 0 free for the
    // way up. The last row, 15, is odd and runs on into column 0; with an odd number of rows the
    // loop would not close.
    if (y % 2 == 0)
        return x == CaveRun::COLUMNS - 1 ? DOWN : RIGHT;
    return x == 1 && y < CaveRun::ROWS - 1 ? DOWN : LEFT;
}

struct CaveRunTest : testing::Test {
    CaveRunTest() { run.resume(); }

    void go(std::initializer_list<Point> directions) {
        for (const Point direction : directions) {
            run.turn(direction);
            run.step();
        }
    }

    // The dice stand before the run because members are built in the order of declaration and the
    // run is built from them.
    Dice dice{1};
    CaveRun run{dice};
};

TEST_F(CaveRunTest, TwoTurnsWaitAndNoneReverses) {
    // The run heads right, so LEFT is dropped as a reversal and RIGHT changes nothing. UP waits,
    // DOWN would reverse it, LEFT waits as the second turn, and the last DOWN finds no room. The
    // steps go up, left and left again.
    for (const Point direction : {LEFT, RIGHT, UP, DOWN, LEFT, DOWN})
        run.turn(direction);
    for (const int head : {214 - 26, 214 - 27, 214 - 28}) {
        run.step();
        EXPECT_EQ(run.head(), head);
    }
}

TEST_F(CaveRunTest, TheHeadMayFollowTheTailButNotCrossTheBody) {
    // A small square: the fourth step enters 214, the cell that the tail leaves in that same step.
    go({UP, LEFT, DOWN, RIGHT});
    ASSERT_EQ(run.length(), 4);
    EXPECT_EQ(run.phase(), RUNNING);

    // Two gems make the runner at least six cells long, so the same square now closes on its body
    // instead of its tail.
    while (run.gems() < 2 || CaveRun::place_of(run.head()) != Point{12, 8})
        go({tour_direction(run)});
    const int length = run.length();
    go({UP, LEFT, DOWN});
    EXPECT_EQ(run.phase(), CRASHED);
    // The tail has already left its cell when the head meets the body, and no new head cell is
    // added.
    EXPECT_EQ(run.length(), length - 1);
    EXPECT_FALSE(run.resume());
}

TEST_F(CaveRunTest, ARunnerThatFillsTheCaveGetsFasterOnTheWay) {
    std::map<int, int> step_ticks;
    while (!run.is_over()) {
        ASSERT_FALSE(run.occupies(run.gem()));
        step_ticks[run.gems()] = run.step_ticks();
        go({tour_direction(run)});
    }
    EXPECT_EQ(run.phase(), FILLED);
    // The cave has 26 * 16 = 416 cells and the runner starts with 4, which leaves 412 gems at 10
    // points each.
    EXPECT_EQ(run.score(), 4120);
    // A step takes 16 ticks less one for every three gems, but at least 6: 29 gems give 16 - 9 =
    // 7.
    for (const auto& [gems, ticks] : {std::pair{2, 16}, {3, 15}, {29, 7}, {30, 6}, {400, 6}})
        EXPECT_EQ(step_ticks[gems], ticks);
}

struct RodaRavTest : testing::Test, GameDesktop {
    const CaveRun& run() const { return game->run(); }
    void step() { skip(run().step_ticks()); }

    // Straight for the gem, which the short runner can afford.
    void chase() {
        const Point way = CaveRun::place_of(run().gem()) - CaveRun::place_of(run().head()), now = run().direction();
        Point turn = way.x != 0 && sign(way.x) != -now.x ? Point{sign(way.x), 0} : Point{0, sign(way.y)};
        // The gem is straight behind, so the runner has to sidestep first. Going right at 214 with
        // the gem to the left in the same row, it turns UP, as 214 is in the lower half of the
        // cave; the half with more room is chosen.
        if (turn == Point{} || turn == -now)
            turn = now.x != 0 ? (run().head() < CaveRun::CELLS / 2 ? DOWN : UP)
                              : (CaveRun::place_of(run().head()).x > 0 ? LEFT : RIGHT);
        type(turn == UP ? "w" : turn == DOWN ? "s" : turn == LEFT ? "a" : "D");
        step();
    }

    int play_a_run() {
        press("enter");
        while (run().gems() == 0)
            chase();
        // Nobody steers from here on, so the runner goes straight until it crashes, with at least
        // one gem in its score.
        while (!run().is_over())
            step();
        return run().score();
    }

    std::shared_ptr<RodaRav> game = open<RodaRav>();
};

TEST_F(RodaRavTest, StepsComeOnTimeUntilTheWall) {
    EXPECT_EQ(game->layout().cells.bounds(), Rect::at(14, 58, 624, 384));
    skip(100);
    // Left starts the waiting run but cannot turn it back, so the first step goes right to 215. It
    // comes 16 ticks after the key; the 100 ticks of waiting do not count.
    press("left");
    skip(15);
    EXPECT_EQ(run().head(), 214);
    skip(1);
    EXPECT_EQ(run().head(), 215);
    // One late frame brings one step, not the 62 that would fit into 1000 ticks.
    skip(1000);
    EXPECT_EQ(run().head(), 216);
    while (!run().is_over())
        step();
    EXPECT_EQ(run().head(), 8 * 26 + 25);
    EXPECT_EQ(game->status(), fmt::format("Crashed with {} gems. N or Enter starts a new run.", run().gems()));
    type(" w");
    EXPECT_EQ(run().phase(), CRASHED);
    click({238, 11});
    EXPECT_EQ(run().phase(), READY);
}

TEST_F(RodaRavTest, ItPausesWhenAskedOrLeftAndWaitsForThePlayer) {
    const std::function<void()> ways[] = {[&] { press("p"); }, [&] { click({330, 40}); }, [&] { wm().focus(nullptr); }};
    for (const auto& pause : ways) {
        press("space");
        ASSERT_EQ(run().phase(), RUNNING);
        pause();
        // The loss of focus takes effect at a tick, so time has to pass before the window gets the
        // focus back. Its return does not resume the run.
        skip(100);
        wm().focus(game->window());
        skip(100);
        EXPECT_EQ(run().phase(), PAUSED);
        EXPECT_EQ(run().head(), 214);
    }
    // A minimized window is not ticked, and by its next tick it has the focus again.
    press("space");
    wm().minimize(game->window());
    skip(100);
    wm().focus(game->window());
    frame();
    EXPECT_EQ(run().phase(), RUNNING);
}

TEST_F(RodaRavTest, AClickSteersOnlyWhereTheCaveShows) {
    resize({400, 200});
    click({30, 30});
    click({200, 180});
    EXPECT_EQ(run().phase(), READY);
    // The longer distance from the centre of the head decides: 21 across against 20 down steers
    // right, while 20 against 20 goes up here.
    for (const auto& [offset, direction] : {std::pair{Point{20, -20}, UP}, {{21, 20}, RIGHT}, {{-5, 9}, DOWN}}) {
        click(game->layout().cells.rect(run().head()).center() + offset);
        step();
        EXPECT_EQ(run().direction(), direction);
    }
}

// In a narrow window the header leaves out the buttons that do not fit between the score and the best, and the status
// line is cut with an ellipsis inside the margins; the keys still start and pause a run.
// What a narrow header leaves out it lists under its button of keys, and a header without buttons draws nothing else
// between its texts.
TEST_F(RodaRavTest, ANarrowWindowListsTheKeysOfWhatItLeavesOut) {
    using Lines = std::vector<std::string>;
    const struct {
        Size client;
        int buttons;
        Lines listed;
    } CASES[] = {{RodaRavLayout::INITIAL_SIZE, 2, {}},
                 {{300, 200}, 1, {"Space  pause"}},
                 {{260, 180}, 0, {"N  a new run", "Space  pause"}},
                 {{320, 240}, 1, {"Space  pause"}},
                 {{240, 560}, 0, {"N  a new run", "Space  pause"}},
                 {{Window::MIN_W, Window::MIN_H}, 0, {"N  a new run", "Space  pause"}}};
    for (const auto& [client, buttons, listed] : CASES) {
        resize(client);
        const RodaRavLayout layout = game->layout();
        EXPECT_EQ(layout.buttons.count(), buttons) << client;
        EXPECT_EQ(banded_faults(layout, RodaRavLayout::MARGIN), std::vector<std::string>{}) << client;
        const std::vector<App::LayoutBox> boxes = game->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        // Only as many lines as are listed get compared, since the tip may go on with other keys.
        const Lines tip = keys == boxes.end() ? Lines{} : Lines(keys->tip.begin(), keys->tip.begin() + listed.size());
        EXPECT_EQ(tip, listed) << client;
        const Rect gap = Rect::between(layout.lead.right(), 0, layout.trail.left(), RodaRavLayout::HEADER_H - 1);
        if (buttons == 0) {
            EXPECT_EQ(count_pixels(canvas(), gap, Theme::PANEL) + layout.keys.intersection(gap).area(), gap.area())
                << client;
        }
    }
    press("space");
    EXPECT_EQ(run().phase(), RUNNING);
    press("space");
    EXPECT_EQ(run().phase(), PAUSED);
}

// A window smaller than the cave shrinks its cells, so that the runner and the gem stay in view wherever they are.
TEST_F(RodaRavTest, ASmallWindowShowsTheWholeCave) {
    const struct {
        Size client;
        int side;
    } CASES[] = {
        {{Window::MIN_W, Window::MIN_H}, 2}, {{260, 180}, 5}, {{320, 240}, 9}, {{800, 140}, 3}, {{240, 560}, 8}};
    // The tighter direction sets the side: 800 by 140 is bound by its height, while 240 by 560 is
    // bound by its width, where 26 cells of 8 take 208 pixels.
    for (const auto& [client, side] : CASES) {
        resize(client);
        const RodaRavLayout layout = game->layout();
        EXPECT_EQ(layout.cells.cell, (Size{side, side})) << client;
        EXPECT_TRUE(layout.middle.contains(layout.cells.bounds())) << client << " " << layout.cells.bounds();
        EXPECT_EQ(banded_faults(layout, RodaRavLayout::MARGIN), std::vector<std::string>{}) << client;
    }
    resize({320, 240});
    const Rect head = game->layout().cells.rect(run().head());
    EXPECT_GT(count_pixels(canvas(), head, Theme::accent_light()), head.area() / 3);
}

TEST_F(RodaRavTest, OnlyABetterScoreThanTheFilesIsSaved) {
    // The window was opened before this file was written, so the best of 500 shows that the record
    // is read again when a run ends. The number at the front counts, and the text behind it
    // survives.
    files().write(BEST_FILE, "500 from another window");
    play_a_run();
    EXPECT_EQ(files().read(BEST_FILE), "500 from another window");
    EXPECT_EQ(game->best(), 500);

    // None of these is a record: a negative number, one too long for an integer, 2^32 + 500, which
    // would pass for 500 if cut to 32 bits, and a word.
    for (const char* no_record : {"-20", "99999999999999999999999", "4294967796", "best"}) {
        files().write(BEST_FILE, no_record);
        game = open<RodaRav>();
        EXPECT_EQ(game->best(), 0) << no_record;
    }
    const int score = play_a_run();
    EXPECT_EQ(files().read(BEST_FILE), std::to_string(score));
}

TEST_F(RodaRavTest, RandomPlayLeavesThePictureOfAFullRepaint) {
    constexpr std::string_view KEYS[] = {"left", "right", "up", "down", "space"};
    Dice dice(29);
    int most_gems = 0;
    for (const Size size : {Size{652, 480}, Size{300, 170}, Size{400, 300}}) {
        resize(size);
        for (int action = 0; action < 120; ++action) {
            // A finished run is started again without a roll. Otherwise six of the eight results
            // chase the gem, so that the runner grows between the random keys and pointer moves.
            switch (run().is_over() ? -1 : dice.roll(8)) {
            case -1: press("n"); break;
            case 0: move({dice.roll(size.width), dice.roll(60)}); break;
            case 1: press(KEYS[dice.roll(count_of(KEYS))]); break;
            default: chase();
            }
            most_gems = std::max(most_gems, run().gems());
            ASSERT_EQ(leftover_pixel(*game), "") << "after action " << action;
        }
    }
    // Play that collected next to nothing would hardly test the drawing of growth and new gems.
    EXPECT_GT(most_gems, 1);
}

} // namespace
