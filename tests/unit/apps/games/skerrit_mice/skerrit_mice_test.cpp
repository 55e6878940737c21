/*
 * Checks the rules, steering, drawing and window of a turn-based game on a board of 19 by 15
 * cells. Small maps written as text become levels through corner(), played() runs a string of
 * actions on them, and the results are compared with tables of worked cases. Figures are checked
 * against the same shapes drawn by hand on a second canvas. SkerritMiceTest then runs the whole
 * app on a simulated desktop, where begin() must come first, since keys reach the game only after
 * the start screen has faded away. The last tests compare partial redraws with a full repaint
 * during random play.
 */
#include <gmock/gmock.h>

#include "apps/games/skerrit_mice/skerrit_art.h"
#include "apps/games/skerrit_mice/skerrit_beasts.h"
#include "apps/games/skerrit_mice/skerrit_mice.h"
#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "lib/base/dice.h"
#include "lib/base/text.h"
#include "lib/desktop/layout_check.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/games/game_desktop.h"
#include "tests/support/machine/allocations.h"

namespace {

using enum SkerritEvent::Kind;
using enum SkerritCreature::Kind;
using Kinds = std::vector<SkerritEvent::Kind>;
using Rows = std::vector<std::string>;
using namespace SkerritPalette;

constexpr int ROWS = SkerritBoard::ROWS, COLS = SkerritBoard::COLS;

// Size takes the width first while from_ascii takes the rows first, hence the swap. The views
// passed on point into rows, which must live until the call returns.
SkerritLevel level_from(const Rows& rows, Size claimed = {COLS, ROWS}) {
    return SkerritLevel::from_ascii(claimed.height, claimed.width,
                                    std::vector<std::string_view>(rows.begin(), rows.end()));
}

// The rows, parted by slashes, lie in the top left corner. All else is wall, but for a far cheese that keeps the game
// going.
SkerritLevel corner(std::string_view text, bool with_far_cheese = true) {
    Rows rows = Text::split(text, "/");
    // The missing rows have to be added before the loop, so that they too are filled up with wall.
    rows.resize(ROWS);
    for (std::string& row : rows)
        row.resize(COLS, '#');
    if (with_far_cheese)
        rows.back().back() = 'o';
    return level_from(rows);
}

// Letters move as on the keyboard, capitals jump and a full stop waits.
SkerritGame played(const SkerritLevel& level, std::string_view actions, uint64_t seed = SkerritGame::DEFAULT_SEED) {
    constexpr Point DIRS[] = {SkerritDir::UP, SkerritDir::LEFT, SkerritDir::DOWN, SkerritDir::RIGHT};
    SkerritGame game(level, seed);
    for (const char letter : actions) {
        // For a full stop the index is npos, which does no harm since the wait is chosen first.
        // Any other unknown letter would read far outside DIRS, so action strings may hold only
        // wasd, WASD and full stops.
        const size_t index = std::string_view("wasdWASD").find(letter);
        game.step(letter == '.' ? SkerritAction::wait()
                  : index < 4   ? SkerritAction::move(DIRS[index])
                                : SkerritAction::jump(DIRS[index - 4]));
    }
    return game;
}

std::string waits(int turns) {
    return std::string(turns, '.');
}

// Yields the events of the last turn alone, because each step starts its list afresh.
Kinds kinds_of(const SkerritGame& game) {
    Kinds kinds;
    for (const SkerritEvent& event : game.events())
        kinds.push_back(event.kind);
    return kinds;
}

TEST(SkerritLevel, TheDemoHasItsItemsAndCreatures) {
    const SkerritGame game = played(SkerritLevel::demo(), "d");
    EXPECT_EQ(game.board().count(SkerritCell::WALL), 140);
    EXPECT_EQ(game.crumbs_remaining(), 134);
    // A place counts along the rows: 21 is 1 × 19 + 2, one cell right of the mouse's home at 20.
    // One crumb of the demo's 135 is gone after this move, for 10 points.
    EXPECT_EQ(game.events()[1].pos, 21);
    EXPECT_EQ(game.events()[1].score, 10);
    std::string names;
    for (const SkerritCreature& creature : game.creatures())
        names += fmt::format("{}@{} ", creature.species().name, creature.home);
    EXPECT_EQ(names, "cat@36 dog@104 squirrel@141 hawk@149 snake@180 owl@248 ");
}

TEST(SkerritLevel, OnlyTheBoardsSizeIsTaken) {
    const auto refusal = [](const Rows& rows, Size claimed = {COLS, ROWS}) {
        // value() fails if the level was accepted, so a missing refusal cannot pass unseen.
        return attempt([&] { level_from(rows, claimed); }).value().describe();
    };
    // Columns are counted in letters, not bytes: 18 times é and a C are 19 columns but 37 bytes.
    // The 15 cats are more than a level holds, and those beyond the twelfth are dropped. Without
    // an M the mouse gets 20 as its home.
    Rows rows(ROWS, Text::repeat("é", COLS - 1) + "C");
    EXPECT_EQ(level_from(rows).creatures.size(), 12);
    EXPECT_EQ(level_from(rows).mouse_home, 20);
    EXPECT_EQ(refusal(rows, {ROWS, COLS}), "ArgumentError: level must be 15x19");
    rows[3] += ' ';
    EXPECT_EQ(refusal(rows), "ArgumentError: row 3 must be 19 columns");
    // Row 3 is still too long here, so the message shows that the number of rows is checked before
    // their widths.
    rows.pop_back();
    EXPECT_EQ(refusal(rows), "ArgumentError: map must have 15 rows");
}

TEST(SkerritBoard, StepsStartAndEndOnTheGrid) {
    using namespace SkerritDir;
    // The start needs a check of its own, not just the end: -1 + 19 = 18 and 285 − 19 = 266 are
    // both cells of the board, though neither step begins on one. A step right from 18 must not
    // run on to 19, the first cell of the next row.
    const struct {
        int from;
        Point dir;
        std::optional<int> to;
    } cases[] = {
        {0, RIGHT, 1},
        {20, DOWN, 39},
        {COLS - 1, RIGHT, std::nullopt},
        {0, UP, std::nullopt},
        {-1, DOWN, std::nullopt},
        {-1, RIGHT, std::nullopt},
        {ROWS * COLS, UP, std::nullopt},
    };
    for (const auto& [from, dir, to] : cases)
        EXPECT_EQ(SkerritBoard::pos_in_dir(from, dir), to) << from << " " << dir.x << "," << dir.y;
}

// Speed gives a second step in the same turn, beginning with the turn that picks it up, and still
// does so 34 turns later, but not 35. Boots carry two jumps. After a jump the ninth turn is too
// early and the tenth is not, but landing on new boots allows the next jump at once, as in "MJ#J#
// ".
TEST(SkerritGame, TheLastTurnHasTheseConsequences) {
    // In a meeting, cheese (50) and a bitten cat (200) make the 250. The cat is away for 20 turns
    // and comes back unafraid, so it bites in the next. A shield takes one blow from a cat and
    // makes a dog friendly for 49 waits, not 50. An owl that comes to the mouse only nudges it,
    // while walking into one costs a life.
    const struct {
        std::string_view level;
        std::string actions;
        // What the last action brought about, in order; an empty list means that nothing happened
        // in that turn, not in the whole game.
        Kinds events;
        Point mouse;
        // These two defaults stand for a game in which nothing was won or lost, so a row names
        // them only where they change.
        int score = 0;
        int lives = 3;
    } cases[] = {
        {"M.", "w", {BLOCKED}, {0, 0}},
        {"MV.o", "d", {MOVED, GOT_SPEED, MOVED, ATE_CRUMB}, {2, 0}, 10},
        {"MV.o", "dd", {MOVED, ATE_CHEESE, BLOCKED}, {3, 0}, 60},
        {"MV    ", "d" + waits(33) + "d", {MOVED, MOVED}, {4, 0}},
        {"MV    ", "d" + waits(34) + "d", {MOVED}, {3, 0}},
        // Jumps need boots, a landing place on the board, and ten turns between them.
        {"M  ", "D", {BLOCKED}, {0, 0}},
        {"MJ#.", "dD", {JUMPED, ATE_CRUMB}, {3, 0}, 10},
        {"MJ #", "dD", {BLOCKED}, {1, 0}},
        {"JM", "aWA", {BLOCKED}, {0, 0}},
        {"MJ.   ", "dD" + waits(8) + "D", {BLOCKED}, {3, 0}},
        {"MJ.   ", "dD" + waits(9) + "D", {JUMPED}, {5, 0}},
        {"MJ      ", "dD" + waits(9) + "D" + waits(9) + "D", {BLOCKED}, {5, 0}},
        {"MJ#J# ", "dDD", {JUMPED}, {5, 0}},
        // Meetings
        {"MQ", "d", {MOVED}, {1, 0}},
        {"MoC", "d", {MOVED, ATE_CHEESE, BIT_CAT}, {1, 0}, 250},
        {"MoC", "d" + waits(20), {}, {1, 0}, 250},
        {"MoC", "d" + waits(21), {HIT_BY, LIFE_LOST}, {0, 0}, 250, 2},
        {"MSC", "d", {MOVED, GOT_SHIELD, SHIELD_ABSORBED}, {1, 0}},
        {"MSD", "dd", {MOVED, FRIEND_NUDGE}, {2, 0}},
        {"MSD", "d" + waits(49), {}, {1, 0}},
        {"MSD", "d" + waits(50), {HIT_BY, LIFE_LOST}, {0, 0}, 0, 2},
        {"CMS D", "d", {MOVED, GOT_SHIELD}, {2, 0}},
        {"MO", "..", {FRIEND_NUDGE}, {0, 0}},
        {"MO", "d", {MOVED, HIT_BY, LIFE_LOST}, {0, 0}, 0, 2},
        {"MH", "...", {HIT_BY, LIFE_LOST, GAME_OVER}, {0, 0}, 0, 0},
        {"MH", "...d", {}, {0, 0}, 0, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("{} after {}", each.level, each.actions));
        const SkerritGame game = played(corner(each.level), each.actions);
        EXPECT_EQ(kinds_of(game), each.events);
        // place_of turns a cell number into column and row, so the tables can use the coordinates
        // of the map text.
        EXPECT_EQ(SkerritBoard::place_of(game.mouse()), each.mouse);
        EXPECT_EQ(game.score(), each.score);
        EXPECT_EQ(game.lives(), each.lives);
    }
}

TEST(SkerritGame, TimersRunOutAndALostLifeKeepsOnlyTheBoots) {
    // Wall keeps the cat away, so only the timer of the cheese can end its fear: it lasts through
    // 38 waits and is over after 39.
    EXPECT_TRUE(played(corner("Mo#C"), "d" + waits(38)).creatures()[0].scared);
    EXPECT_FALSE(played(corner("Mo#C"), "d" + waits(39)).creatures()[0].scared);

    // The mouse picks up boots, cheese and speed in three moves and then loses a life to the hawk.
    // Both jumps stay; the speed, the power to bite and the direction are cleared.
    const SkerritGame game = played(corner("MJoV      H"), "ddd");
    ASSERT_EQ(game.lives(), 2);
    EXPECT_EQ(game.powers().boots_charges, 2);
    EXPECT_EQ(game.powers().speed_ticks + game.powers().bite_back_ticks, 0);
    EXPECT_EQ(game.mouse_dir(), SkerritDir::NONE);
}

TEST(SkerritGame, TheLastCrumbWinsEvenAtTheCostOfALife) {
    // Losing a life does not cut the turn short: the hit is told first, and the cleared level
    // still follows, since no crumb is left.
    EXPECT_EQ(kinds_of(played(corner("M.H", false), "d")), (Kinds{MOVED, ATE_CRUMB, HIT_BY, LIFE_LOST, LEVEL_CLEARED}));
}

TEST(SkerritGame, TheSeedStartsOnlyTheRandomGenerator) {
    // Only the low 32 bits of a seed are kept, so 2^32 + 5 becomes 5. A seed whose low half is
    // zero, such as 0 or 2^32, gets a fixed state instead.
    const struct {
        uint64_t seed;
        uint32_t state;
    } seeds[] = {
        {SkerritGame::DEFAULT_SEED, 0xC0FFEE},
        {0, 0x1BAD5EED},
        {(uint64_t{1} << 32) + 5, 5},
        {uint64_t{1} << 32, 0x1BAD5EED},
        {~uint64_t{0}, 0xFFFFFFFF},
    };
    for (const auto& [seed, state] : seeds)
        EXPECT_EQ(SkerritGame(SkerritLevel::demo(), seed).rng_state(), state) << seed;

    SkerritGame game(SkerritLevel::demo(), 0xFFFFFFFF);
    // A range of zero answers 0 without drawing, so the state after it is unchanged and the next
    // two numbers follow straight from the seed.
    EXPECT_EQ(game.rng_next_range(0), 0u);
    EXPECT_EQ(game.rng_state(), 0xFFFFFFFF);
    EXPECT_EQ(game.rng_next_u32(), 1012239698u);
    EXPECT_EQ(game.rng_next_range(1000), 57u); // of 806866057

    // No rule draws from it.
    const auto course = [](uint64_t seed) {
        const SkerritGame game = played(SkerritLevel::demo(), "dddsssddwwaa.ss", seed);
        std::string places = fmt::format("{} {} {}:", game.mouse(), game.score(), game.lives());
        for (const SkerritCreature& creature : game.creatures())
            places += fmt::format(" {}", creature.pos);
        return places;
    };
    EXPECT_EQ(course(0), course(SkerritGame::DEFAULT_SEED));
}

TEST(SkerritGame, ItsSlotsAreReadByIndexAndAResetFillsThemAfresh) {
    SkerritGame game = played(corner("MoC#D"), "d");
    EXPECT_EQ(game.status_name(), "playing");
    ASSERT_EQ(game.creature_count(), 2);
    // Compares the pointers, so this must be the very same slot. Creatures are numbered in the
    // order in which the map is read: the cat at column 2, then the dog at column 4.
    EXPECT_EQ(game.find_creature(DOG), game.creature_at(1));
    EXPECT_EQ(game.find_creature(CAT)->respawn, 20);
    for (const int index : {-1, 2, SkerritLevel::MAX_CREATURES})
        EXPECT_EQ(game.creature_at(index), nullptr) << index;
    EXPECT_EQ(game.find_creature(OWL), nullptr);

    ASSERT_EQ(game.event_count(), 3);
    EXPECT_EQ(game.event_at(2).kind, BIT_CAT);
    // A quiet turn sets the count to 0 but leaves the old entries in their slots. Code that reads
    // by index must therefore stop at event_count(), or it meets events of an earlier turn.
    game.step(SkerritAction::wait());
    EXPECT_EQ(game.event_count(), 0);
    EXPECT_EQ(game.event_at(2).kind, BIT_CAT);
    EXPECT_EQ(game.event_at(SkerritGame::MAX_EVENTS - 1).kind, NOTHING);

    EXPECT_EQ(played(corner("MH"), "...").status_name(), "game_over");
    EXPECT_EQ(played(corner("M.", false), "d").status_name(), "won");

    // A plain reset goes to the demo, with its 135 crumbs and six creatures, not back to the small
    // map this game was made from. It also empties the event slots, unlike an ordinary turn.
    game.reset();
    EXPECT_EQ(game.crumbs_remaining(), 135);
    EXPECT_EQ(game.creature_count(), 6);
    EXPECT_EQ(game.find_creature(OWL)->home, SkerritBoard::pos(13, 1));
    EXPECT_EQ(game.event_at(0).kind, NOTHING);
    EXPECT_EQ(game.tick_count() + game.score(), 0);
    EXPECT_EQ(game.rng_state(), 0xC0FFEE);
    // The level given is taken over with its lack of creatures, and the seed becomes the state.
    EXPECT_EQ(game.reset_with_seed(corner("M"), 3).creature_count(), 0);
    EXPECT_EQ(game.rng_state(), 3);
}

// The first creature on the map is followed. Where two ways are equally good, the facing comes
// first, then up, left, down, right. A snake needs several turns for a cell, and an owl or a
// squirrel moves one cell in two turns. With a clear line to the mouse a hawk covers four cells in
// two turns, but behind a wall it goes one cell in a turn.
TEST(SkerritSteerer, EachKindTakesItsOwnWay) {
    const struct {
        std::string_view level;
        std::string actions;
        // Column and row where that creature ends. A squirrel goes for the nearer crumb: from
        // column 5 it picks the one at 7, two cells away, over the one at 2, three away. Cheese
        // does not draw it, so in the last row it turns away from the one at 5.
        Point place;
    } cases[] = {
        {"M  /   /  C", ".", {1, 2}}, // A tie keeps the facing,
        {"M  /   / #C", ".", {2, 1}},
        {"M   /    /  D ", ".", {2, 1}}, // or else goes up before left,
        {"#C /   /  M", ".", {1, 1}},    // and down before right.
        {"Mo C /### ", "d", {4, 0}},     // A scared cat turns round and flees,
        {"Mo C", "d", {2, 0}},           // unless it is in a dead end.
        {"M#C", ".", {2, 0}},
        {"M#N  ", ".", {2, 0}},
        {"M#N  ", waits(6), {3, 0}},
        {"M# O ", waits(2), {4, 0}}, // Left of an owl that looks down is right.
        {"M# O", waits(2), {2, 0}},
        {"M# /##O", waits(2), {2, 0}},
        {"M    H", "..", {1, 0}},
        {"M #  H", ".", {4, 0}},
        {"M#H ", ".", {3, 0}},
        {"M#H/## ", ".", {2, 1}},
        {"M##./##.Q.", waits(2), {3, 0}},
        {"M#.  Q .", waits(2), {6, 0}},
        {"M# Q o", waits(2), {2, 0}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(SkerritBoard::place_of(played(corner(each.level), each.actions).creatures()[0].pos), each.place)
            << each.level << " after " << each.actions;
}

TEST(SkerritSteerer, TheSquirrelDropsACrumbBehindItselfButNotUnderTheMouse) {
    // The squirrel goes from cell 2 to cell 3 and eats the crumb there, and the cell it left has a
    // crumb instead, so the number on the board stays the same.
    EXPECT_EQ(played(corner("M#Q."), "..").board().cell(2), SkerritCell::CRUMB);
    EXPECT_EQ(played(corner("M#Q."), "..").board().cell(3), SkerritCell::EMPTY);
    // Here the mouse stands on the cell that the squirrel leaves, where no crumb may be dropped.
    // The one at cell 2 is then still there after the two turns.
    EXPECT_EQ(played(corner("MQ."), "d.").board().cell(2), SkerritCell::CRUMB);
}

TEST(SkerritBeasts, NoFigureLeavesItsCellButForItsOverhang) {
    for (const int size : {4, 7, 8, 9, 10, 12, 15, 18, 20, 30, 46, 59}) {
        // Twelve looks cover six kinds in two directions: half the number picks the kind, and an
        // odd one faces up instead of left.
        for (int look = 0; look < 12; ++look) {
            const SkerritCreature creature{.kind = SkerritCreature::Kind(look / 2),
                                           .home = 20,
                                           .dir = look % 2 == 0 ? SkerritDir::LEFT : SkerritDir::UP};
            // Cell 20 is column 1 in row 1, so with only three cells each way drawn it is the
            // middle one, with a free cell on each side to catch a figure that strays.
            const CellGrid cells{.cell = {size, size}, .columns = COLS, .rows = 3};
            Canvas canvas(3 * size, 3 * size, Gfx::BLACK);
            SkerritBeasts::draw_creature(canvas, cells.rect(20), creature, true);
            // Blackens the creature's own cell together with the one it says it reaches into, or
            // its own cell again if it names none. Whatever is not black afterwards was drawn
            // outside both.
            canvas.fill(cells.rect(20).united(cells.rect(SkerritBeasts::overhang(creature).value_or(20))), Gfx::BLACK);
            // The bush of a squirrel in a small cell is a pixel too wide, and is cut off.
            if (creature.kind != SQUIRREL || size >= 10) {
                EXPECT_EQ(count_pixels(canvas, canvas.bounds(), Gfx::BLACK), 9 * size * size)
                    << creature.species().name << " at " << size;
            }
        }
    }
}

// Each figure beside the primitives that it is made of in a cell whose corner is (0, 0), with its centre at (12, 12) in
// a cell of 24 and at (15, 15) in one of 30. A figure faces right.
struct WorkedFigure {
    std::string_view name;
    int size;
    std::function<void(Canvas&, Rect)> draw;
    std::function<void(Canvas&)> expected;
};

void expect_worked(std::span<const WorkedFigure> figures) {
    for (const WorkedFigure& figure : figures) {
        // The canvas is larger than the cells of 24 and 30, so parts that stick out to the right
        // or below, such as the snake's tongue, are compared as well.
        Canvas drawn(40, 40, Gfx::BLACK), expected(40, 40, Gfx::BLACK);
        figure.draw(drawn, Rect::at(0, 0, figure.size, figure.size));
        figure.expected(expected);
        EXPECT_EQ(first_difference(drawn, expected), "") << figure.name << " at " << figure.size;
    }
}

std::function<void(Canvas&, Rect)> creature(SkerritCreature::Kind kind, bool scared = false, int respawn = 0) {
    // Captures by value, because the returned function is called long after the arguments are
    // gone.
    return [=](Canvas& canvas, Rect square) {
        SkerritBeasts::draw_creature(
            canvas, square, {.kind = kind, .dir = SkerritDir::RIGHT, .scared = scared, .respawn = respawn}, false);
    };
}

std::function<void(Canvas&, Rect)> pickup(SkerritCell item, int phase) {
    return [=](Canvas& canvas, Rect square) { SkerritArt::draw_pickup(canvas, square, item, phase, 0); };
}

// A crumb in a cell of 24, which bobs up and down about its middle.
void crumb_figure(Canvas& c, int cy) {
    // The dark circle goes first, one pixel down and to the right, so that only a thin crescent of
    // it stays in sight as shade.
    c.circle(13, cy + 1, 4, CRUMB_DARK);
    c.circle(12, cy, 4, CRUMB_COLOR);
    c.circle(11, cy - 1, 2, CRUMB_LIGHT);
    c.circle(16, cy - 2, 2, CRUMB_COLOR);
}

// The mouse in a cell of 24: the tail, feet and ears that its body covers in part, and the face over it.
void mouse_parts(Canvas& c) {
    // Split from the face because the body comes between them, and the body is what differs
    // between the two mice below.
    c.line(6, 15, 2, 14, MOUSE_DARK);
    c.line(2, 14, 2, 11, MOUSE_DARK);
    c.circle(9, 17, 1, MOUSE_DARK);
    c.circle(15, 17, 1, MOUSE_DARK);
    for (const int x : {7, 17})
        c.circle(x, 9, 2, MOUSE_COLOR);
    for (const int x : {7, 17})
        c.circle(x, 9, 1, MOUSE_LIGHT);
}

void mouse_face(Canvas& c) {
    c.fill(10, 11, 1, 1, EYE_COLOR);
    c.fill(13, 11, 1, 1, EYE_COLOR);
    c.fill(11, 13, 2, 1, MOUSE_DARK);
}

TEST(SkerritArt, TilesItemsTheMouseAndEffectsHaveTheirWorkedValues) {
    // Each list of shapes is in painting order, since later ones cover earlier ones. The phase
    // passed to pickup() moves an item up and down: the crumb's middle is at 12 for phase 2 and at
    // 11 for phase 0.
    const WorkedFigure figures[] = {
        {"wall", 24, SkerritArt::draw_wall,
         [](Canvas& c) {
             // The floor comes first, as the rounded corners of the wall leave a bit of it open.
             c.fill(0, 0, 24, 24, FLOOR_B);
             c.rrect(1, 1, 22, 22, 4, WALL_A);
             c.fill(3, 2, 18, 1, WALL_B);
             c.fill(3, 21, 18, 1, WALL_SHADOW);
             c.rrect_line(2, 2, 20, 20, 3, WALL_INNER);
         }},
        {"floor", 24, [](Canvas& canvas, Rect square) { SkerritArt::draw_floor(canvas, square, 20); },
         [](Canvas& c) {
             c.fill(0, 0, 24, 24, FLOOR_A);
             c.fill(12, 12, 1, 1, FLOOR_DOT);
         }},
        {"crumb", 24, pickup(SkerritCell::CRUMB, 2), [](Canvas& c) { crumb_figure(c, 12); }},
        {"raised crumb", 24, pickup(SkerritCell::CRUMB, 0), [](Canvas& c) { crumb_figure(c, 11); }},
        {"cheese", 24, pickup(SkerritCell::CHEESE, 2),
         [](Canvas& c) {
             // The same triangle in the dark colour lies one pixel lower, so it shows as an edge
             // along the bottom.
             c.tri(4, 17, 20, 17, 12, 5, CHEESE_DARK);
             c.tri(4, 16, 20, 16, 12, 4, CHEESE_COLOR);
             c.tri(8, 13, 16, 13, 12, 8, CHEESE_LIGHT);
             c.circle(8, 14, 2, CHEESE_DARK);
             c.circle(14, 14, 2, CHEESE_DARK);
         }},
        {"shield", 24, pickup(SkerritCell::SHIELD, 4),
         [](Canvas& c) {
             c.circle(12, 12, 7, SHIELD_HALO);
             // The dark shape is one pixel larger on its sides than the coloured one over it,
             // which leaves a rim.
             c.rrect(6, 6, 12, 9, 3, SHIELD_DARK);
             c.tri(6, 15, 18, 15, 12, 18, SHIELD_DARK);
             c.rrect(7, 7, 10, 8, 3, SHIELD_COLOR);
             c.tri(8, 15, 16, 15, 12, 17, SHIELD_COLOR);
             c.fill(11, 9, 2, 6, SHIELD_LIGHT);
             c.fill(9, 11, 6, 2, SHIELD_LIGHT);
         }},
        {"bolt", 24, pickup(SkerritCell::SPEED, 3),
         [](Canvas& c) {
             c.circle(12, 12, 8, SPEED_HALO);
             c.tri(15, 6, 6, 13, 13, 13, SPEED_DARK);
             c.tri(9, 18, 18, 11, 11, 11, SPEED_DARK);
             c.tri(14, 7, 8, 12, 12, 12, SPEED_COLOR);
             c.tri(10, 17, 16, 12, 12, 12, SPEED_LIGHT);
         }},
        {"boot", 24, pickup(SkerritCell::BOOTS, 4),
         [](Canvas& c) {
             c.circle(12, 12, 7, BOOTS_HALO);
             c.rrect(9, 6, 6, 8, 1, BOOTS_COLOR);
             c.rrect(9, 14, 9, 4, 1, BOOTS_COLOR);
             c.fill(9, 6, 6, 2, BOOTS_LIGHT);
             c.fill(13, 16, 3, 1, BOOTS_DARK);
             c.fill(9, 15, 2, 1, BOOTS_DARK);
         }},
        {"mouse", 24,
         [](Canvas& canvas, Rect square) { SkerritBeasts::draw_mouse(canvas, square, SkerritDir::RIGHT, false); },
         [](Canvas& c) {
             mouse_parts(c);
             c.circle(12, 12, 6, MOUSE_COLOR);
             mouse_face(c);
         }},
        {"landing mouse", 24,
         [](Canvas& canvas, Rect square) { SkerritBeasts::draw_mouse(canvas, square, SkerritDir::RIGHT, true); },
         [](Canvas& c) {
             mouse_parts(c);
             // On landing the round body is swapped for a flat one, 14 wide and 10 high, while
             // tail, feet, ears and face stay where they are. The flashes further down grow as
             // they fade: three pixels inside the cell at stage 1 with an alpha of 175, the full
             // cell at stage 3 with 65.
             c.rrect(5, 7, 14, 10, 5, MOUSE_COLOR);
             mouse_face(c);
         }},
        {"flash", 24, [](Canvas& canvas, Rect square) { SkerritArt::draw_flash(canvas, square, CRUMB_COLOR, 1); },
         [](Canvas& c) { c.rrect_line(3, 3, 18, 18, 6, Gfx::alpha(CRUMB_COLOR, 175)); }},
        {"fading flash", 24,
         [](Canvas& canvas, Rect square) { SkerritArt::draw_flash(canvas, square, CRUMB_COLOR, 3); },
         [](Canvas& c) { c.rrect_line(0, 0, 24, 24, 6, Gfx::alpha(CRUMB_COLOR, 65)); }},
        {"landing", 24, [](Canvas& canvas, Rect square) { SkerritArt::draw_landing(canvas, square, 2); },
         [](Canvas& c) {
             // The dust is translucent, so the result depends on what lies beneath; on both
             // canvases that is black.
             const Color dust = Gfx::alpha(CRUMB_LIGHT, 90);
             c.circle(4, 15, 2, dust);
             c.circle(20, 15, 2, dust);
             c.circle(8, 19, 1, dust);
             c.circle(16, 19, 1, dust);
         }},
    };
    expect_worked(figures);
}

// Two eyes of 2 × 2 pixels side by side, as in a cell of 30.
void dot_eyes(Canvas& c, int left, int top) {
    c.fill(left, top, 2, 2, EYE_COLOR);
    c.fill(left + 2, top, 2, 2, EYE_COLOR);
}

// The three shades of one animal, so that the calm and the scared cat can share their shapes.
struct Coat {
    Color color, light, dark;
};

// The cat in a cell of 30, but for its eyes, which lie between its head and its nose.
void cat_figure(Canvas& c, Coat coat, const std::function<void()>& draw_eyes) {
    c.line(8, 18, 4, 17, coat.dark);
    c.line(4, 17, 4, 14, coat.dark);
    c.tri(9, 12, 13, 12, 10, 8, coat.color);
    c.tri(21, 12, 17, 12, 20, 8, coat.color);
    c.tri(10, 12, 12, 12, 10, 9, coat.light);
    c.tri(20, 12, 18, 12, 20, 9, coat.light);
    c.circle(15, 15, 7, coat.color);
    // Eyes go over the head but under the nose. The scared cat's left eye, of radius 3 round (12,
    // 14), reaches the pixel (14, 16), where the nose begins, so painting it later would cover
    // that corner.
    draw_eyes();
    c.fill(14, 16, 2, 1, coat.dark);
    c.line(10, 16, 6, 15, coat.light);
    c.line(20, 16, 24, 15, coat.light);
}

TEST(SkerritBeasts, TheCreaturesHaveTheirWorkedValues) {
    const WorkedFigure figures[] = {
        {"cat", 30, creature(CAT),
         [](Canvas& c) {
             cat_figure(c, {CAT_COLOR, CAT_LIGHT, CAT_DARK}, [&] { dot_eyes(c, 13, 14); });
         }},
        {"scared cat", 30, creature(CAT, true),
         [](Canvas& c) {
             // Fear changes the shades and the eyes only; the body keeps its shapes.
             cat_figure(c, {SCARED_CAT_COLOR, SCARED_CAT_LIGHT, SCARED_CAT_DARK}, [&] {
                 c.circle(12, 14, 3, WHITE);
                 c.circle(18, 14, 3, WHITE);
                 c.circle(12, 14, 1, EYE_COLOR);
                 c.circle(18, 14, 1, EYE_COLOR);
             });
         }},
        {"dog", 30, creature(DOG),
         [](Canvas& c) {
             c.line(22, 15, 24, 12, DOG_DARK);
             c.circle(9, 14, 3, DOG_DARK);
             c.circle(21, 14, 3, DOG_DARK);
             c.circle(15, 15, 7, DOG_COLOR);
             c.circle(15, 17, 4, DOG_LIGHT);
             c.fill(14, 18, 2, 2, EYE_COLOR);
             dot_eyes(c, 13, 14);
         }},
        {"squirrel", 30, creature(SQUIRREL),
         [](Canvas& c) {
             // The tail comes first, so the body and the head lie over it. It is wider than the
             // body: its radius is 8 against 5.
             c.circle(9, 13, 8, SQUIRREL_DARK);
             c.circle(9, 13, 7, SQUIRREL_TAIL);
             c.circle(8, 12, 4, SQUIRREL_LIGHT);
             c.tri(14, 12, 16, 12, 15, 8, SQUIRREL_COLOR);
             c.tri(20, 12, 18, 12, 19, 8, SQUIRREL_COLOR);
             c.circle(17, 16, 5, SQUIRREL_COLOR);
             c.circle(17, 17, 2, SQUIRREL_LIGHT);
             dot_eyes(c, 15, 15);
             c.fill(16, 17, 2, 1, SQUIRREL_DARK);
         }},
        {"snake", 30, creature(SNAKE),
         [](Canvas& c) {
             c.line(5, 15, 12, 11, SNAKE_COLOR);
             c.line(12, 11, 20, 19, SNAKE_COLOR);
             c.line(20, 19, 25, 15, SNAKE_COLOR);
             for (const Point joint : {Point{5, 15}, {12, 11}, {20, 19}})
                 c.circle(joint, 3, SNAKE_COLOR);
             c.circle(12, 11, 1, SNAKE_LIGHT);
             c.circle(25, 15, 4, SNAKE_COLOR);
             c.circle(25, 15, 3, SNAKE_LIGHT);
             c.fill(26, 13, 2, 2, EYE_COLOR);
             // The tongue runs to x = 32, beyond the cell of 30, so the cell in front of a snake
             // is touched when it is drawn.
             c.line(29, 15, 32, 15, TONGUE_COLOR);
         }},
        {"hawk", 30, creature(HAWK),
         [](Canvas& c) {
             // Each wing is a dark triangle with a smaller, lighter one over it, and both start at
             // the middle, where the body hides the joints.
             c.tri(15, 14, 3, 8, 9, 20, HAWK_DARK);
             c.tri(15, 14, 5, 9, 9, 17, HAWK_COLOR);
             c.tri(15, 14, 27, 8, 21, 20, HAWK_DARK);
             c.tri(15, 14, 25, 9, 21, 17, HAWK_COLOR);
             c.circle(15, 15, 4, HAWK_DARK);
             c.circle(15, 14, 4, HAWK_COLOR);
             c.circle(15, 12, 3, HAWK_LIGHT);
             c.fill(13, 12, 1, 1, EYE_COLOR);
             c.fill(16, 12, 1, 1, EYE_COLOR);
             c.tri(13, 14, 17, 14, 15, 18, BEAK_COLOR);
         }},
        {"owl", 30, creature(OWL),
         [](Canvas& c) {
             c.tri(9, 12, 12, 12, 10, 4, OWL_DARK);
             c.tri(21, 12, 18, 12, 20, 4, OWL_DARK);
             c.circle(10, 16, 3, OWL_DARK);
             c.circle(20, 16, 3, OWL_DARK);
             c.circle(15, 15, 7, OWL_COLOR);
             c.circle(15, 17, 3, OWL_LIGHT);
             c.circle(12, 14, 3, WHITE);
             c.circle(18, 14, 3, WHITE);
             c.circle(12, 14, 1, EYE_COLOR);
             c.circle(18, 14, 1, EYE_COLOR);
             c.tri(13, 16, 17, 16, 15, 19, BEAK_COLOR);
         }},
        {"small dog", 7, creature(DOG), [](Canvas& c) { c.circle(3, 3, 2, DOG_COLOR); }},
        {"small ghost of a scared cat", 7, creature(CAT, true, 5),
         [](Canvas& c) {
             // Turns left until the respawn make a creature a ghost, which in this small cell has
             // a radius of 1 instead of the dog's 2. The shade lies beneath the coat on the same
             // pixels.
             c.circle(3, 3, 1, GHOST_SHADE);
             c.circle(3, 3, 1, SCARED_CAT_COLOR);
         }},
    };
    expect_worked(figures);
}

// A desktop and a test in one, so the tests can call press(), resize() and the like directly. mice
// is null until begin() has run.
struct SkerritMiceTest : testing::Test, GameDesktop {
    void begin(const SkerritLevel& level) {
        mice = open<SkerritMice>(level);
        press("enter");
        // The screen has to fade out before the game starts, and only then does the game fade in,
        // so both spans must pass before the picture is at rest.
        skip(StartScreen::FADE_OUT_TICKS);
        skip(StartScreen::SCREEN_FADE_IN_TICKS);
    }
    // Without a frame between them.
    void send(std::string_view keys) {
        // Handing keys straight to the app fills its queue with several actions at once; press()
        // would let it work them off in between.
        for (const char key : keys)
            mice->key(KeyEvent::typing(key));
    }
    int turns() const { return static_cast<int>(mice->game().tick_count()); }
    std::string status() const { return mice->status().text; }

    std::shared_ptr<SkerritMice> mice;
};

TEST_F(SkerritMiceTest, EightActionsWaitAndTwoArePlayedInEachFrameWithTheFocus) {
    begin(corner("M  "));
    // Nine waits are sent, but the queue takes eight.
    send("zzzzzzzz.");
    frame();
    EXPECT_EQ(turns(), 2);
    wm().focus(nullptr);
    advance(3);
    EXPECT_EQ(turns(), 2);
    EXPECT_EQ(status(), "Paused — window not focused. Click to continue.");
    wm().focus(mice->window());
    // Six actions are left, which need three frames at two each. The two further frames would have
    // played the ninth if it had been kept.
    advance(5);
    EXPECT_EQ(turns(), 8);
}

TEST_F(SkerritMiceTest, GainingTheFocusRepaintsTheWholeWindow) {
    begin(corner("M  "));
    const Rect wall = mice->layout().cells.rect(SkerritBoard::pos(9, 9));
    // Paints over a wall cell without telling the game, so a partial redraw has no reason to mend
    // it.
    mice->window()->shared_canvas()->fill(wall, Theme::ACCENT);
    wm().focus(nullptr);
    advance(2);
    // The stain must outlast the loss of the focus; otherwise its absence at the end would not
    // show that gaining the focus repaints everything.
    EXPECT_EQ(count_pixels(mice->window()->canvas(), wall, Theme::ACCENT), wall.area());
    wm().focus(mice->window());
    frame();
    EXPECT_EQ(leftover_pixel(*mice), "");
}

TEST_F(SkerritMiceTest, KeysJumpAndTheStatusLineTells) {
    // The way leads from boots to boots along the top row and then down column 5, where the only
    // two crumbs lie at rows 2 and 4. With no far cheese, the second crumb clears the level.
    begin(corner("MJ#J#J/##### /#####./##### /#####.", false));
    const std::pair<std::string_view, std::string_view> script[] = {
        {"up", "Blocked."},
        {"d", "Jumpy boots! J or Space jumps."},
        {"space", "Jumpy boots! J or Space jumps."},
        {"j", "Jump: choose a direction (arrows/WASD), Esc cancels."},
        {"right", "Jumpy boots! J or Space jumps."},
        {"shift+s", "Crumb! +10"},
        {"j", "Jump: choose a direction (arrows/WASD), Esc cancels."},
        {"esc", "Crumb! +10"},
        {"down", "Eat all crumbs and cheese. Press . to wait a tick."},
        {"down", "Level cleared in 7 ticks! N starts a new game."},
        {"up", "Level cleared in 7 ticks! N starts a new game."},
        {"r", "Eat all crumbs and cheese. Press . to wait a tick."},
    };
    // Seven entries take a turn: up, d, space, right, shift+s and down twice, which gives the 7
    // ticks in the message. Space jumps the way the mouse faces. Asking for a direction and
    // cancelling take none, and Esc brings the earlier status back.
    for (const auto& [key, text] : script) {
        press(key);
        EXPECT_EQ(status(), text) << key;
    }
    // R starts over with the same seed, so the generator is back in its first state too.
    EXPECT_EQ(turns(), 0);
    EXPECT_EQ(mice->seed(), SkerritGame::DEFAULT_SEED);
    EXPECT_EQ(mice->game().rng_state(), 0xC0FFEE);
}

TEST_F(SkerritMiceTest, TheSubtitleNamesTheSeed) {
    begin(SkerritLevel::demo());
    Canvas expected = canvas();
    // Clears the strip on a copy of the picture and writes the expected line there. The copy can
    // equal the original only if the same text already stood there, with nothing after it.
    expected.fill(Rect::at(12, 44, 500, Canvas::font_h(Gfx::SMALL)), Theme::PANEL);
    expected.text({12, 44}, "Skerrit-Mice  •  Demo · seed C0FFEE", Theme::DIM, Gfx::SMALL);
    EXPECT_EQ(first_difference(canvas(), expected), "");
}

// The counters, the badges, the buttons, the subtitle and the footer's lines are told as drawn, so that the layout
// check measures them; with a badge on show and the longest status, nothing is cut or drawn over anything at the sizes
// that users give the window.
TEST_F(SkerritMiceTest, TellsItsTextsAsDrawnAtEverySize) {
    begin(corner("MJ#J#J/##### /#####./##### /#####.", false));
    press("d");
    // Reads the texts anew at each call, as they change with the window's size.
    const auto told = [&] { return told_texts(*mice); };
    EXPECT_THAT(told(), testing::IsSupersetOf(std::map<std::string, std::string>{
                            {"counter 0", "Score 0"},
                            {"counter 2", "Crumbs 2"},
                            {"Jump 2", "Jump 2"},
                            {"button 1", "New Game"},
                            {"subtitle", "Skerrit-Mice  •  Demo · seed C0FFEE"},
                            {"status", "Jumpy boots! J or Space jumps."},
                        }));
    // Asking for a direction brings up the longest status, the hardest one to fit.
    press("j");
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H},
                            {260, 180},
                            {320, 240},
                            {420, 250},
                            {480, 320},
                            {640, 400},
                            {800, 140},
                            {240, 560},
                            {1280, 700}}) {
        resize(size);
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size;
        // The corner by which the window is resized is drawn over the content, so a text that
        // reached into it would be hidden in part.
        const Rect grip = Rect::between(size.width - Window::GRIP, size.height - Window::GRIP, size.width, size.height);
        for (const App::LayoutBox& box : mice->layout_boxes())
            if (box.kind == App::LayoutBox::Kind::TEXT) {
                EXPECT_FALSE(box.rect.intersects(grip)) << size << " " << box.name;
            }
    }
    // Read at the last and widest size, where the list of keys is told uncut. A missing entry
    // would give an empty text and fail as well.
    EXPECT_EQ(told()["keys"], "Arrows/WASD move  •  Space jump  •  J + direction  •  . wait  •  N new game");
}

// A compact window, which has no buttons, lists their keys under a button of keys at the footer's end; F1 shows the
// list over the board and hides it again, and the keys do what the buttons do.
TEST_F(SkerritMiceTest, ACompactWindowListsTheKeysOfItsButtons) {
    begin(corner("M  "));
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {240, 560}, {800, 140}}) {
        resize(size);
        const std::vector<App::LayoutBox> boxes = mice->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        // Ends the test here when the button is missing, because its tip is read through the
        // iterator.
        ASSERT_NE(keys, boxes.end()) << size;
        EXPECT_THAT(keys->tip, testing::IsSupersetOf({"N  a new game", ".  wait"})) << size;
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size;
        // Works out where the list will appear before it is opened, so the same place can be
        // counted while it shows and after it has gone. One pixel is left off all round to keep
        // the frame out of the count.
        const Rect tip = LayoutCheck::tip(*keys, mice->client_rect(), boxes).rect;
        press("f1");
        EXPECT_GT(count_pixels(canvas(), tip.inset(1), Theme::PANEL), tip.inset(1).area() / 2) << size;
        press("f1");
        EXPECT_EQ(count_pixels(canvas(), tip.inset(1), Theme::PANEL), 0) << size;
    }
    // This size has room for the buttons themselves, so there must be no button of keys beside
    // them.
    resize({420, 250});
    EXPECT_TRUE(mice->layout().keys.empty());
    EXPECT_THAT(layout_faults(), testing::IsEmpty());
    resize({260, 180});
    press(".");
    advance(2);
    EXPECT_EQ(turns(), 1);
    press("n");
    EXPECT_EQ(turns(), 0);
}

TEST_F(SkerritMiceTest, TheButtonsWorkByPointerAndKeyboardWhileTheyShow) {
    begin(corner("MH"));
    // The largest whole cell that fits is 30: 19 × 30 = 570 and 15 × 30 = 450.
    EXPECT_EQ(mice->layout().cells.bounds(), Rect::at(25, 64, 570, 450));
    click({446, 10});
    click({608, 20});
    EXPECT_EQ(status(), "Hit by a hawk!");
    // The hawk takes one of the three lives in each turn, so the end of the game shows that a
    // button pressed by Enter plays turns just as a click does.
    press_all({"tab", "enter", "enter"});
    EXPECT_EQ(status(), "Game over. N or New Game starts again.");
    press_all({"esc", "shift+tab", "enter", "esc"});
    EXPECT_EQ(turns(), 0);

    resize({400, 300});
    // Cells of 16 make a board of 304 by 240, centred at (400 − 304) / 2 = 48. Buttons are no
    // longer shown, so neither a click at the top nor Tab and Enter may play a turn.
    EXPECT_EQ(mice->layout().cells.bounds(), Rect::at(48, 31, 304, 240));
    click({250, 20});
    press_all({"tab", "enter"});
    EXPECT_EQ(turns(), 0);
}

TEST_F(SkerritMiceTest, AFlashPassesThroughThreeStages) {
    begin(corner("M."));
    press("d");
    // The ticks add up to 7, 8, 16 and 23, so each stage lasts eight ticks, and the flash is gone
    // at 24.
    for (const auto& [ticks, stage] : {std::pair{7, 1}, {1, 2}, {8, 3}, {7, 3}}) {
        skip(ticks);
        EXPECT_EQ(mice->feedback().flash().stage, stage);
    }
    skip(1);
    EXPECT_FALSE(mice->feedback().flash().pos);
}

TEST_F(SkerritMiceTest, ATurnAllocatesNothing) {
    begin(SkerritLevel::demo());
    // Counted only after begin(), because opening the window and the first drawing may allocate.
    const int64_t before = allocation_count();
    for (const char key : std::string_view("ddaasssdzsssDdddddssaaaa")) {
        mice->key(KeyEvent::typing(key));
        mice->tick();
    }
    EXPECT_EQ(allocation_count(), before);
    // Guards the check above, which would also hold if the keys had been ignored and no turn had
    // been played.
    EXPECT_GT(turns(), 20);
}

TEST_F(SkerritMiceTest, RandomPlayLeavesThePictureOfAFullRepaint) {
    // Letters that occur more than once come up more often, so moves outnumber jumps, waits and
    // the Tab that moves the focus to a button.
    constexpr std::string_view KEYS = "wasdwasdsdsdDS .j\t";
    const SkerritLevel crowded =
        corner("MJ.J.V..S../.J.o.....N./J...Q..#.../.S..N....../..o....J..O/.....D...../.#..V....../C.........H");
    // A fixed seed gives the same play in each run, so a failure at a given action can be
    // repeated.
    Dice dice(27);
    for (const auto& [level, size] : {std::pair{crowded, Size{420, 400}}, {SkerritLevel::demo(), {200, 200}}}) {
        begin(level);
        resize(size);
        for (int action = 0; action < 150; ++action) {
            // A finished game ignores moves, so without a new one the remaining actions would test
            // nothing.
            if (mice->game().is_over())
                send("n");
            for (int keys = dice.roll(3); keys > 0; --keys)
                send(KEYS.substr(dice.roll(count_of(KEYS)), 1));
            // Stops after a varying number of ticks, so the comparison also falls in the middle of
            // flashes and other motion, where a partial redraw most easily leaves something
            // behind.
            skip(dice.roll(9));
            ASSERT_EQ(leftover_pixel(*mice), "") << "after action " << action;
        }
    }
}

} // namespace
