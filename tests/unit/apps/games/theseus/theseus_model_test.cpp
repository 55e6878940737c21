/*
 * Checks a maze game on a 5 by 5 grid: its walls, a mouse that learns exits, search policies, maze
 * generation and animation timing. Cells are numbered row by row from 0 to 24, and two wall masks
 * are read directly by the helpers, so reachability and opening counts test the maze code from
 * outside. The machine tests act on state that carries over between calls, so the order of their
 * steps matters. Many expected values are exact results for one maze, turn direction or seed.
 */
#include <map>

#include <gmock/gmock.h>

#include "apps/games/theseus/theseus_mazes.h"
#include "apps/games/theseus/theseus_motion.h"
#include "apps/games/theseus/theseus_search.h"
#include "lib/base/text.h"

namespace {

using namespace TheseusRules;
using enum Direction;
using testing::ElementsAre;
using TheseusMazes::DIFFICULTIES;
using TheseusMazes::LAYOUTS;
using TheseusSearch::Strategy;

constexpr TheseusCell FIRST = CELLS.front(), LAST = CELLS.back();

// Breadth first over the raw masks, so that it shares nothing with the generator's own search.
std::map<int, int> reachable_from(const TheseusMaze& maze, TheseusCell start) {
    // Doubles as the visited set: emplace fails for a cell already known, so the first and
    // therefore shortest distance stays.
    std::map<int, int> distances{{start.index(), 0}};
    std::vector queue{start.index()};
    // Walks by index and rereads the size because push_back grows the queue, and may reallocate
    // it, during the loop.
    for (size_t head = 0; head < queue.size(); ++head) {
        const int cell = queue[head];
        // A row has five horizontal bits but six vertical ones, hence the extra cell / 5. Cell 7
        // (row 1, column 2) has bit 7 above, 12 below, 8 left and 9 right.
        const uint32_t above = maze.horizontal_mask() >> cell, left = maze.vertical_mask() >> (cell + cell / 5);
        // No bounds check is made, so the border walls must be set: without them a step right from
        // cell 4 would land on cell 5, a row lower.
        for (const auto& [wall, step] : {std::pair{above, -5}, {above >> 5, 5}, {left, -1}, {left >> 1, 1}}) {
            if (!(wall & 1) && distances.emplace(cell + step, distances[cell] + 1).second)
                queue.push_back(cell + step);
        }
    }
    return distances;
}

// Both masks hold 30 wall positions, 60 together. With only the 20 border walls set, 40 are open.
int openings(const TheseusMaze& maze) {
    return 60 - std::popcount(maze.horizontal_mask()) - std::popcount(maze.vertical_mask());
}

// The line number counts from zero. The odd separator gives every caller trailing spaces, carriage
// returns and blank lines, which the parser has to tolerate.
std::string default_text_with(int line, std::string replacement) {
    auto lines = Text::split(Text::strip(LAYOUTS[0].text), "\n");
    lines[line] = std::move(replacement);
    return Text::join(lines, " \r\n\n");
}

TEST(TheseusMaze, NeighboursShareAWallAndTheBorderStays) {
    TheseusMaze maze;
    for (const TheseusCell cell : CELLS) {
        for (const Direction side : DIRECTIONS) {
            maze.toggle_wall({cell, side});
            const auto neighbor = cell.neighbor(side);
            EXPECT_TRUE(maze.has_wall({cell, side}));
            // Toggling a border side must leave its wall standing and the count at 40; an inner
            // wall closes one opening.
            EXPECT_EQ(openings(maze), neighbor ? 39 : 40);
            if (neighbor)
                maze.toggle_wall({*neighbor, opposite(side)});
            // The wall was removed from the other side, so both cells must share one bit. Zero
            // masks equal the default maze, so the border does not depend on the masks passed in.
            EXPECT_EQ(maze, TheseusMaze(0, 0));
        }
    }
    EXPECT_FALSE(TheseusCell::from_index(-1) || TheseusCell::from_index(25));
    EXPECT_EQ(attempt([] { TheseusCell(0, -1); })->message(), "cell out of range: (0,-1)");
}

TEST(TheseusMaze, TextIsReadOnlyWhereInnerWallsAre) {
    // Column 3 * n holds the wall left of cell n. In the last text the bar is at column 6 counted
    // by characters but 9 by bytes, both wall columns, so miscounting would move a wall instead of
    // failing.
    for (const auto& [line, text] : {std::pair{0, "anything"}, {2, "+  +--+--"}, {5, "éS→   |G"}})
        EXPECT_EQ(TheseusMaze::from_ascii(default_text_with(line, text)), LAYOUTS[0].maze()) << text;

    const std::pair<std::string, std::string> faults[] = {
        {"", "expected 11 lines, found 0"},
        {default_text_with(2, "   "), "expected 11 lines, found 10"},
        {Text::repeat("+\n", 15), "expected 11 lines, found 12"},
        {default_text_with(2, "+- +"), "bad horizontal segment at line 2, cell 0"},
        {default_text_with(8, "+  +-"), "bad horizontal segment at line 8, cell 1"},
        {default_text_with(9, "|           \t"), "bad vertical segment at line 9, cell 4"},
    };
    // Blank lines are not counted, which turns 11 into 10, and counting stops at 12, one past the
    // limit. The tab sits at column 12, the wall column of cell 4.
    for (const auto& fault : faults)
        EXPECT_EQ(attempt([&] { TheseusMaze::from_ascii(fault.first); }).value().message(), fault.second);
}

TEST(TheseusMachine, ExploresAndThenFollowsWhatItLearned) {
    const struct {
        Turn turn;
        TheseusRunSummary explored, retraced;
    } cases[] = {{Turn::CLOCKWISE, {104, 78, 26}, {12, 12}}, {Turn::COUNTER_CLOCKWISE, {212, 166, 46}, {10, 10}}};
    for (const auto& [sense, explored, retraced] : cases) {
        TheseusMachine machine({}, FIRST, LAST, sense);
        EXPECT_EQ(machine.run_autopilot_summary(1000), explored);
        // The learned exits survive this call, so the second run has no bumps. It repeats what was
        // remembered, not the shortest route, which is 8 moves here.
        machine.start_goal_run(FIRST);
        EXPECT_EQ(machine.run_autopilot_summary(1000), retraced);
    }
}

TEST(TheseusMachine, TheLastPermittedDecisionCounts) {
    // The budget is inclusive: exploring takes 104 decisions, 78 moves plus 26 bumps, so 103
    // yields no result.
    EXPECT_EQ(TheseusMachine({}, FIRST, LAST).run_autopilot(104), 104);
    EXPECT_EQ(TheseusMachine({}, FIRST, LAST).run_autopilot(103), std::nullopt);
    const auto east_then_south = [](const TheseusMachine& machine) { return machine.is_open(EAST) ? EAST : SOUTH; };
    EXPECT_EQ(TheseusMachine({}, FIRST, LAST).run_policy(8, east_then_south), (TheseusRunSummary{8, 8}));
}

TEST(TheseusMachine, AGoalRunInCirclesTimesOut) {
    TheseusMachine machine({}, FIRST, LAST);
    // These exits lead from (0,1) through (1,1) and (1,0) back to FIRST, so the goal is never met.
    machine.set_memory({0, 1}, SOUTH);
    machine.set_memory({1, 1}, WEST);
    machine.set_memory({1, 0}, NORTH);
    machine.start_goal_run(FIRST);
    // A route that repeats no cell needs at most 24 moves, so 25 moves already prove a circle.
    for (int move = 0; move < 25; ++move)
        ASSERT_TRUE(machine.autopilot_step()->moved());

    const TheseusStepResult result = *machine.autopilot_step();
    EXPECT_TRUE(result.timed_out() && result.valid() && !result.advanced());
    EXPECT_EQ(result.mode, Mode::EXPLORE);
    EXPECT_EQ(machine.autopilot_step()->direction, SOUTH);
    // The timed-out step did not advance, so this is 25 goal-run moves plus one exploring move.
    EXPECT_EQ(machine.run_moves(), 26);
    EXPECT_EQ(machine.goal_moves(), 0);
}

TEST(TheseusMachine, OnlyAMoveSolvesAndThenNothingMoves) {
    TheseusMachine machine({}, FIRST, FIRST);
    EXPECT_THAT(machine.open_mask(), ElementsAre(0, 1, 1, 0));
    machine.set_turn_direction(Turn::COUNTER_CLOCKWISE);
    // Bumping while standing on the goal does not solve the maze, but it does turn the remembered
    // exit one step counter-clockwise, from NORTH to WEST.
    EXPECT_TRUE(machine.apply(NORTH).bumped());
    EXPECT_EQ(machine.memory_at(FIRST), WEST);
    machine.apply(SOUTH);
    EXPECT_TRUE(machine.apply(NORTH).reached_goal());

    EXPECT_FALSE(machine.apply(EAST).valid());
    EXPECT_FALSE(machine.autopilot_step());
    // Zero means already solved, unlike the empty result for a spent budget.
    EXPECT_EQ(machine.run_autopilot(5), 0);
    EXPECT_THAT(machine.action_mask(), testing::Each(0));
    machine.place_mouse({1, 0});
    EXPECT_EQ(machine.heading(), NORTH);
    EXPECT_EQ(status_name(machine.status()), "Running");
}

TEST(TheseusSearch, EveryBehaviourSolvesEveryPreset) {
    for (const auto& layout : LAYOUTS) {
        for (const auto& behavior : TheseusSearch::BEHAVIORS) {
            TheseusMachine machine(layout.maze(), FIRST, LAST, behavior.turn);
            TheseusRng rng(12345);
            // Keeps stepping after the goal is reached, relying on a solved machine to stay
            // solved.
            for (int step = 0; step < 5000; ++step)
                policy_step(behavior.strategy, machine, rng);
            EXPECT_TRUE(machine.solved()) << behavior.label << " on " << layout.label;
        }
    }
}

TEST(TheseusSearch, TheWallFollowerKeepsLeftAndTurnsBackLast) {
    TheseusMachine machine({}, {2, 2}, LAST);
    TheseusRng rng(1);
    // Left, ahead, right, back for a mouse facing EAST. Asking for a direction does not move it,
    // so each new wall rules out the previous answer.
    for (const Direction side : {NORTH, EAST, SOUTH, WEST}) {
        EXPECT_EQ(next_direction(Strategy::WALL_FOLLOWER, machine, rng), side);
        machine.maze().set_wall({{2, 2}, side}, true);
    }
    // With all four sides walled, both policies still pick a direction and bump.
    EXPECT_TRUE(policy_step(Strategy::WALL_FOLLOWER, machine, rng)->bumped());
    EXPECT_TRUE(policy_step(Strategy::RANDOM_OPEN, machine, rng)->bumped());
}

TEST(TheseusMazes, PresetsAreConnected) {
    std::vector<int> paths, loops;
    for (const auto& layout : LAYOUTS) {
        const auto distances = reachable_from(layout.maze(), FIRST);
        EXPECT_EQ(distances.size(), 25u);
        paths.push_back(distances.at(24));
        // Joining 25 cells without a loop takes 24 openings, so in a connected maze each further
        // one adds a loop.
        loops.push_back(openings(layout.maze()) - 24);
    }
    EXPECT_THAT(paths, ElementsAre(8, 8, 10, 10, 10, 8));
    EXPECT_THAT(loops, ElementsAre(5, 0, 0, 0, 0, 1));
}

TEST(TheseusMazes, GeneratedMazesAreConnectedAndAsLongAsTheySay) {
    for (const auto& difficulty : DIFFICULTIES) {
        for (uint32_t seed = 0; seed < 200; ++seed) {
            const auto [maze, start, goal, length] = generate(difficulty, seed * 2654435761);
            const auto distances = reachable_from(maze, start);
            ASSERT_EQ(distances.size(), 25u);
            // Breadth-first distance is the shortest, so the reported length must be too.
            ASSERT_EQ(distances.at(goal.index()), length);
            ASSERT_EQ(openings(maze), 24 + difficulty.extra_openings);
            ASSERT_TRUE(length >= difficulty.min_path && length <= difficulty.max_path);
        }
    }
}

// Fixed outputs guard the link from seed to maze: changing the generator's arithmetic, or the
// order in which numbers are drawn, would give known seeds other mazes.
TEST(TheseusMazes, SeedsKeepTheirMazes) {
    TheseusRng rng(0);
    for (const uint32_t expected : {1015568748u, 1586005467u, 2165703038u})
        EXPECT_EQ(rng.next_u32(), expected);

    const struct {
        int difficulty, seed, start, goal, length;
    } cases[] = {{2, 1, 6, 23, 13}, {2, 2, 23, 22, 13}, {1, 14, 21, 0, 11}, {0, 1, 19, 15, 4}};
    for (const auto& [difficulty, seed, start, goal, length] : cases) {
        const auto made = generate(DIFFICULTIES[difficulty], seed);
        EXPECT_EQ(std::tuple(made.start_cell.index(), made.goal_cell.index(), made.path_length),
                  std::tuple(start, goal, length));
    }
}

TEST(TheseusMotion, EasesOutAndStandsStillWhilePaused) {
    TheseusMotion motion;
    EXPECT_EQ(motion.progress(0), 256);
    motion.start(CELLS[3], CELLS[4], 1000);
    Ticks now = 999;
    // Starts one tick early, which must read as 0. The gains shrink from 41 to 1 until 256 is
    // reached at tick 1012, 12 ticks after the start.
    for (const int expected : {0, 0, 41, 78, 112, 142, 169, 192, 212, 228, 240, 249, 255, 256, 256})
        EXPECT_EQ(motion.progress(now++), expected);

    motion.pause(1003);
    // A second pause must not move the frozen moment: progress stays at the 112 of tick 1003. With
    // 3 of 12 ticks used, resuming at 1500 leaves 9, so the end is 1509.
    motion.pause(1100);
    EXPECT_EQ(motion.progress(1500), 112);
    motion.resume(1500);
    EXPECT_FALSE(motion.done(1508));
    EXPECT_TRUE(motion.done(1509));
}

} // namespace
