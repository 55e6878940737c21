/*
 * Checks the race from its parts up to its window. An engine works through a scene in units, a
 * lane sizes and times the slices it asks of that engine, and a heat sets a compiled lane beside
 * an interpreted one for the window to draw. Both engines hand their pixels to one board, which
 * writes them into whatever target is set at that moment. The Ruby interpreter outlives a single
 * test, so the window tests first remove the scene module that an earlier one may have loaded or
 * patched.
 */
#include <functional>
#include <new>

#include <gmock/gmock.h>

#include "apps/race/compiled_engine.h"
#include "apps/race/interpreted_engine.h"
#include "apps/race/race.h"
#include "apps/race/race_board.h"
#include "apps/race/race_text.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/failing_new/failing_new.h"
#include "tests/support/machine/real_alarms.h"

using namespace RaceScenes;
using testing::ElementsAre, testing::StartsWith;
using Side = RaceLayout::Side;

namespace {

TEST(RaceScene, PicturesHaveTheirKnownPixels) {
    const auto mandelbrot = entry(MANDELBROT).make();
    // The answer is the total of rows done, not the rows of this call. A negative count leaves it
    // at 50, and 50 + 100 stops at HEIGHT, which is 120.
    EXPECT_EQ(mandelbrot->advance(50), 50);
    EXPECT_EQ(mandelbrot->advance(-3), 50);
    EXPECT_EQ(mandelbrot->advance(100), HEIGHT);
    EXPECT_EQ(mandelbrot->pixels()[0], 0xFF4C0589);
    EXPECT_EQ(std::ranges::count(mandelbrot->pixels(), RaceMandelbrot::INSIDE), 2655);

    // The same first pixel is read in round 0 and in round 1, so a start that ignored its round,
    // or went on from the old row, would show here.
    const auto plasma = entry(PLASMA).make();
    plasma->advance(1);
    EXPECT_THAT(std::vector(plasma->pixels().begin(), plasma->pixels().begin() + 2),
                ElementsAre(0xFF80ED11, 0xFFCEAE02));
    plasma->start(1);
    plasma->advance(1);
    EXPECT_EQ(plasma->pixels()[0], 0xFF11ED7F);
}

TEST(RaceText, CutsDigitsAtTheEdgesOfItsForms) {
    // Digits that do not fit the form are dropped, not rounded: 9999 stays "9.99 ms", where
    // rounding would give 10.0. Three digits are kept from 1 ms on, so the point moves at 10 ms
    // and goes at 100 ms, and the unit changes at a full second.
    for (const auto& [micros, text] : std::initializer_list<std::pair<int, const char*>>{{5, "0.005 ms"},
                                                                                         {999, "0.999 ms"},
                                                                                         {1005, "1.00 ms"},
                                                                                         {9999, "9.99 ms"},
                                                                                         {10'000, "10.0 ms"},
                                                                                         {99'999, "99.9 ms"},
                                                                                         {100'000, "100 ms"},
                                                                                         {999'999, "999 ms"},
                                                                                         {1'000'000, "1.00 s"},
                                                                                         {2'412'345, "2.41 s"}})
        EXPECT_EQ(RaceText::duration(micros), text);
    EXPECT_EQ(RaceText::times_faster(99'999, 1000), "99.9×");
    EXPECT_EQ(RaceText::times_faster(100'000, 1000), "100×");
    EXPECT_EQ(RaceText::times_faster(500, 1000), "0.5×");
    // A time of zero divides as if it were 1, so 3 over 0 gives 3.0 and no division by zero.
    EXPECT_EQ(RaceText::times_faster(3, 0), "3.0×");
}

TEST(RaceLayout, GivesThePicturesWhatRoomThereIs) {
    // A picture is 192 by 120 at zoom 1. Two of them with three gaps of 16 need 2 × 192 + 48 = 432
    // pixels of width, so 431 falls to zoom 0, which shows no picture. Zoom 2 needs 2 × 384 + 48 =
    // 816. The zoom stops at 3 however large the window is, and the smaller of what width and
    // height allow decides.
    for (const auto& [client, zoom] : std::initializer_list<std::pair<Size, int>>{{{816, 604}, 2},
                                                                                  {{816, 400}, 1},
                                                                                  {{816, 300}, 0},
                                                                                  {{431, 604}, 0},
                                                                                  {{432, 604}, 1},
                                                                                  {{3000, 3000}, 3},
                                                                                  {{0, 0}, 0}})
        EXPECT_EQ(RaceLayout(client).zoom(), zoom) << client;

    const RaceLayout layout(RaceLayout::INITIAL_SIZE);
    // The second picture starts after the margin, the first picture and the gap: 16 + 384 + 16 =
    // 416.
    EXPECT_EQ(layout.picture(Side::INTERPRETED), Rect::at(416, 68, 384, 240));
    EXPECT_EQ(layout.result(), Rect::at(16, 360, 784, 92));
    EXPECT_EQ(layout.source(), Rect::between(16, 460, 800, 570));
    EXPECT_FALSE(RaceLayout({816, 300}).source_shown());
    // One pixel of width decides whether this point lies on the restart button.
    EXPECT_EQ(RaceLayout({536, 604}).button_at({500, 20}), RaceButton::RESTART);
    EXPECT_EQ(RaceLayout({535, 604}).button_at({500, 20}), std::nullopt);
}

// A window too short for the whole result strip shows what of it holds the first line, and leaves it out below that;
// the source and the hint still keep clear of where the whole strip would be.
TEST(RaceLayout, CutsTheResultStripShortWithTheWindow) {
    // Without pictures the strip begins at 120. A height of 180 leaves 60 of its 92 pixels, which
    // is enough for the first line; a height of 140 leaves 20, which is not, so the strip is
    // empty.
    for (const auto& [client, strip] : std::initializer_list<std::pair<Size, Rect>>{
             {{800, 140}, Rect()}, {{260, 180}, Rect::at(16, 120, 228, 60)}, {{816, 300}, Rect::at(16, 120, 784, 92)}})
        EXPECT_EQ(RaceLayout(client).result(), strip) << client;
    EXPECT_EQ(RaceLayout({800, 140}).hint(), Rect());
    EXPECT_FALSE(RaceLayout({260, 180}).source_shown());
}

// A lane over an engine whose every slice takes as long as the test says.
class RaceLaneTest : public testing::Test {
protected:
    // Time passes for the lane only through advance and deliver, which move the shared clock
    // themselves. That makes each measured figure exact.
    struct Engine final : RaceEngine {
        std::string_view label() const override { return "Test"; }
        int units() const override { return HEIGHT; }
        void start(int64_t) override { done = 0; }
        // The count is taken as it comes, with no stop at HEIGHT, so the recorded counts show that
        // the lane itself cuts its last slice to the rows left.
        int advance(int count) override {
            counts.push_back(count);
            now += slice_micros;
            return done += count;
        }
        // Handing over costs a whole second here, so a lane that counted it as work would be off
        // by a million microseconds.
        void deliver(int, int) override { now += 1'000'000; }
        int solutions() override { return 7; }

        std::vector<int> counts;
        int64_t slice_micros = 0;
        int done = 0;
    };

    // The lane owns the engine. The plain pointer kept beside it is for looking in and setting the
    // slice time, and is good only as long as the lane lives.
    RaceLane make_lane(RaceLane::Start start) {
        auto made = std::make_unique<Engine>();
        engine = made.get();
        return {std::move(made), start, [] { return now; }};
    }

    // Static, so that the clock handed to the lane needs no capture. It is not set back between
    // tests, which does no harm because lanes measure differences.
    static inline int64_t now = 0;
    Engine* engine = nullptr;
};

TEST_F(RaceLaneTest, WarmsUpUntimedAndTimesOnlyTheWork) {
    RaceLane lane = make_lane(RaceLane::Start::WARM_UP);
    lane.run(INT64_MAX, RaceLane::Until::ROUND_FINISHED);
    // One run covers the warm-up round and round 0. The slice doubles while slices take no time: 1
    // + 2 + 4 + 8 + 16 + 32 = 63, then 64 is cut to the 57 rows left of 120. The timed round would
    // take 128 and gets all 120 at once.
    EXPECT_THAT(engine->counts, ElementsAre(1, 2, 4, 8, 16, 32, 57, 120));
    // The work took 0 on the test's clock and is kept as 1, so a finished round never has a time
    // of zero. Round 1 has not run and has no time.
    EXPECT_EQ(lane.time_of(0), 1);
    EXPECT_EQ(lane.time_of(1), std::nullopt);

    engine->slice_micros = 7000;
    lane.run(INT64_MAX, RaceLane::Until::ROUND_FINISHED);
    EXPECT_EQ(lane.last()->round, 1);
    EXPECT_EQ(lane.last()->solutions, 7);
    // Times are kept in a ring, so a round TIMES_KEPT later reads the same place as round 1. The
    // 7000 is one slice of 120 rows, without the second spent on delivery.
    EXPECT_EQ(lane.time_of(1 + RaceLane::TIMES_KEPT), 7000);
}

TEST_F(RaceLaneTest, KeepsItsSlicesInsideTheBand) {
    RaceLane lane = make_lane(RaceLane::Start::COLD);
    // A slice from 6000 to 24'000 microseconds, both ends included, keeps its size. A shorter one
    // doubles the next and a longer one halves it, but not below one row: 24'001 leaves 1 at 1,
    // two of 5999 raise it to 4, the two ends keep 4, and 24'001 brings it to 2.
    for (const int micros : {24'001, 5999, 5999, 6000, 24'000, 24'001, 0}) {
        engine->slice_micros = micros;
        // A budget of 0 still runs one slice, so a lane always gets forward. The seven slices make
        // 18 rows, too few to finish a round, hence no last result.
        lane.run(0, RaceLane::Until::BUDGET_SPENT);
    }
    EXPECT_THAT(engine->counts, ElementsAre(1, 1, 2, 4, 4, 4, 2));
    EXPECT_FALSE(lane.last());
}

class RaceTest : public testing::Test {
protected:
    RaceTest() {
        RaceBoard::bind();
        // The constant is removed through send because remove_const is private in Ruby. The next
        // engine then loads its scenes anew, without the methods patched in by an earlier test.
        Tessarine::eval("Object.send(:remove_const, :RaceInterpreted) if defined?(RaceInterpreted)");
    }

    // Reopens a scene's class, so objects already made from it take the new method at their next
    // call. The scenes must be loaded by then, or the module name is unknown to Ruby.
    static void patch(std::string_view scene, std::string_view body) {
        Tessarine::eval(fmt::format("class RaceInterpreted::{}; {}; end", scene, body));
    }

    TestDesktop desktop;
    RealAlarms alarms;
};

std::vector<Color> picture_of(RaceEngine& engine, int round) {
    std::vector<Color> frame(WIDTH * HEIGHT);
    // Declared after the frame, so the board lets go of the pixels before they are gone.
    const RaceBoard::Target target(frame);
    engine.start(round);
    for (int done = 0; done < engine.units();) {
        // The exchange gives the rows done before the call while storing the total after it. With
        // 120 rows the deliveries are (0, 50), (50, 50) and (100, 20).
        const int first = std::exchange(done, engine.advance(50));
        engine.deliver(first, done - first);
    }
    return frame;
}

// The tabs narrow to stay whole in a narrow window, and the hint gives way to the lanes in a short one.
TEST_F(RaceTest, AtEverySizeNothingIsDrawnOverAnythingElse) {
    desktop.open<Race>();
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{330, 300}, Size{640, 638}, Size{1280, 638}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

TEST_F(RaceTest, TheTwinsPaintTheSamePixels) {
    for (const Kind kind : {MANDELBROT, PLASMA}) {
        CompiledEngine compiled(kind);
        InterpretedEngine interpreted(kind);
        for (const int round : {0, 1, 57, 119, 120, 100'001}) {
            const std::vector<Color> expected = picture_of(compiled, round);
            // The frame starts as zeros, so a zero left over is a pixel that was not painted.
            // Without this check two blank frames would count as the same picture.
            ASSERT_EQ(std::ranges::count(expected, 0), 0);
            ASSERT_TRUE(picture_of(interpreted, round) == expected) << entry(kind).name << ' ' << round;
        }
    }
}

// As when an icon is drawn from a sample, before the system's services are there.
TEST(RaceEngine, RunsItsSceneWithoutAScheduler) {
    // There is no fixture here and so no desktop; the board has to be bound by hand before an
    // interpreted engine is made.
    RaceBoard::bind();
    InterpretedEngine interpreted(QUEENS);
    EXPECT_EQ(interpreted.advance(4), 4);
    EXPECT_EQ(interpreted.solutions(), 149);
}

TEST_F(RaceTest, TheTwinsCountTheSameQueens) {
    CompiledEngine compiled(QUEENS);
    InterpretedEngine interpreted(QUEENS);
    for (RaceEngine* engine : std::initializer_list<RaceEngine*>{&compiled, &interpreted}) {
        // The nine units are the squares of the first queen on a nine by nine board. The first
        // four give 28 + 30 + 47 + 44 = 149 solutions, and all nine give 352. Asking for 20 more
        // units stops at 9, and a new start clears the count.
        EXPECT_EQ(engine->advance(4), 4);
        EXPECT_EQ(engine->solutions(), 149);
        EXPECT_EQ(engine->advance(20), 9);
        EXPECT_EQ(engine->solutions(), 352);
        engine->start(1);
        EXPECT_EQ(engine->solutions(), 0);
    }
}

TEST_F(RaceTest, TheBoardTrustsNoLineOfRuby) {
    // Gives the answer as text, or the class name of the Ruby error, so that both kinds of outcome
    // fit one table.
    const auto deliver = [](std::string_view arguments) {
        std::string answer;
        const auto failure =
            attempt([&] { answer = Tessarine::eval(fmt::format("RaceBoard.deliver({})", arguments)).to_s(); });
        return failure ? failure->class_name() : answer;
    };
    {
        std::vector<Color> frame(4);
        const RaceBoard::Target target(frame);
        // The arguments are the pixels, the place to read from, the place to write to and the
        // count. The answer is the least of the count, the pixels left and the room left in the
        // frame: from 8 of 10 there are 2, and from 3 of 4 there is 1. Starting past an end gives
        // a negative answer, 10 - 12 = -2 or 4 - 9 = -5, and writes nothing. Negative places raise
        // an error instead.
        for (const auto& [arguments, answer] :
             std::initializer_list<std::pair<const char*, const char*>>{{"[*1..10], 8, 0, 5", "2"},
                                                                        {"[*1..10], 12, 0, 5", "-2"},
                                                                        {"[*1..10], 0, 3, 2**31 - 1", "1"},
                                                                        {"[1], 0, 9, 1", "-5"},
                                                                        {"[1], -1, 0, 1", "IndexError"},
                                                                        {"[1], 0, -1, 1", "IndexError"},
                                                                        {"[1], 0, 2**40, 1", "RangeError"},
                                                                        {"'text', 0, 0, 1", "TypeError"}})
            EXPECT_EQ(deliver(arguments), answer) << arguments;
        // The first row of the table wrote 9 and 10, the third wrote the 1 at the end, and the
        // other rows left the frame alone.
        EXPECT_THAT(frame, ElementsAre(9, 10, 0, 1));
    }
    // The target went out of scope above, so the board has nowhere to write and answers 0.
    EXPECT_EQ(deliver("[1], 0, 0, 1"), "0");
}

TEST_F(RaceTest, AnyFailureStopsOnlyTheInterpretedLane) {
    const auto race = desktop.open<Race>();
    // The first three errors are not StandardErrors in Ruby, so a plain rescue would let them
    // through; the last is an ordinary one.
    for (const auto& [body, error] : std::initializer_list<std::pair<const char*, const char*>>{
             {"def advance(_) = raise(Exception, 'no')", "Exception: no"},
             {"def advance(_) = exit", "SystemExit"},
             {"def advance(count) = advance(count)", "SystemStackError"},
             {"def pixels = nil", "NoMethodError"}}) {
        // The key makes a new heat, which must not carry over the failure of the pass before. The
        // patch comes after it, once the scene is loaded.
        desktop.press("2");
        EXPECT_FALSE(race->heat().interpreted().failed());
        patch("RacePlasma", body);
        const int64_t round = race->heat().compiled().round();
        desktop.advance(2);
        EXPECT_THAT(std::string(race->heat().interpreted().error()), StartsWith(error));
        EXPECT_GT(race->heat().compiled().round(), round);
    }
}

TEST_F(RaceTest, AFailedLoadIsDrawnAndSurvived) {
    // With a number under the module's name, Ruby refuses to open the module and raises a
    // TypeError while loading.
    Tessarine::eval("RaceInterpreted = 1");
    const auto race = desktop.open<Race>();
    desktop.press("3");
    EXPECT_THAT(std::string(race->heat().interpreted().error()), StartsWith("TypeError"));
    EXPECT_GT(count_pixels(desktop.canvas(), RaceLayout(race->client_size()).stats(Side::INTERPRETED), Theme::ACCENT),
              0);
}

// A scene loads when the window opens, where the board has no heat yet, and at a key. A program that does either keeps
// the processor until the heat is made, so that no frame comes in between.
TEST_F(RaceTest, AProgramThatOpensTheRaceOrChoosesASceneHasTheHeatBeforeAFrame) {
    // The slowed units is prepended, so it stays in front of the one that loading defines later
    // and reaches it through super. The sleep inside it is the moment at which a frame could slip
    // in.
    for (const char* scene : {"RaceMandelbrot", "RacePlasma"})
        Tessarine::eval(fmt::format("module RaceInterpreted; class {}; prepend(Module.new {{ def units = (sleep 0.05; "
                                    "super) }}); end; end",
                                    scene));
    const auto race = std::make_shared<Race>();
    EXPECT_EQ(desktop.frames_inside_program([&] { desktop.wm().open(race); }), 0);
    EXPECT_EQ(desktop.frames_inside_program([&] { race->key(KeyEvent::typing('2')); }), 0);
    EXPECT_EQ(race->heat().kind(), PLASMA);
    EXPECT_FALSE(race->heat().interpreted().failed());
}

TEST_F(RaceTest, WildAnswersAreClamped) {
    RaceLane lane(std::make_unique<InterpretedEngine>(PLASMA), RaceLane::Start::COLD);
    // The rows go in order, since each answer is held between the rows already done and HEIGHT. -5
    // stays at 0, Ruby reads ' 1_0 rows' as 10, nil counts as 0 and so leaves the 10, and 10**30
    // ends at HEIGHT.
    for (const auto& [answer, done] : std::initializer_list<std::pair<const char*, int>>{
             {"-5", 0}, {"' 1_0 rows'", 10}, {"nil", 10}, {"10**30", HEIGHT}}) {
        patch("RacePlasma", fmt::format("def advance(_) = {}", answer));
        lane.run(0, RaceLane::Until::BUDGET_SPENT);
        EXPECT_EQ(lane.done(), done) << answer;
    }
    EXPECT_FALSE(lane.failed());
}

// Each allocation that a handler of the window makes fails in turn, as memory full of windows would have it: none
// fails the window. A scene chosen is taken whole with its heat or refused, the heat that was there racing on; a
// refusal is told; and the window races and draws afterwards.
TEST_F(RaceTest, EveryHandlerShortOfMemoryRefusesAndTheRaceGoesOn) {
    const auto race = desktop.open<Race>();
    // Made before any allocation is set to fail, so that the failures fall within the handlers.
    Canvas window(race->client_size());
    const MouseEvent hover{MouseEvent::Kind::MOVE, 140, 20}, press{MouseEvent::Kind::DOWN, 250, 20, MouseButton::LEFT};
    // The last field is the scene that a new heat must have, or nothing for acts that choose none.
    // The order matters: restart expects PLASMA because the key act before it ends with that scene
    // chosen.
    const std::initializer_list<std::tuple<const char*, std::function<void()>, std::optional<Kind>>> acts{
        {"draw", [&] { race->draw(window); }, std::nullopt},
        {"tick", [&] { race->tick(); }, std::nullopt},
        {"key", [&] { race->key(KeyEvent::typing('2')); }, PLASMA},
        {"restart", [&] { race->key(KeyEvent::typing('r')); }, PLASMA},
        {"hover", [&] { race->mouse(hover); }, std::nullopt},
        {"button", [&] { race->mouse(press); }, QUEENS},
        {"resize", [&] { race->resized(race->client_size()); }, std::nullopt}};
    int refusals = 0;
    for (const auto& [name, act, chosen] : acts)
        for (int64_t failing = 0;; ++failing) {
            // The heat's address tells the two permitted outcomes apart: the same heat means the
            // choice was refused, another one must be of the chosen kind.
            const RaceHeat* const before = &race->heat();
            FailingNew::failed = false;
            // This many allocations succeed and the next one fails; -1 switches the failing off.
            FailingNew::allocations_before_failure = failing;
            try {
                act();
            } catch (const std::bad_alloc&) {
                // Switched off first, because the failure message allocates too.
                FailingNew::allocations_before_failure = -1;
                FAIL() << "escaped from " << name << " at allocation " << failing;
            }
            FailingNew::allocations_before_failure = -1;
            // The act ran to its end without reaching the failing allocation, so each of its
            // allocations has had its turn.
            if (!FailingNew::failed)
                break;
            ++refusals;
            const RaceHeat* const after = &race->heat();
            if (chosen && after != before) {
                EXPECT_EQ(after->kind(), *chosen) << name << " at allocation " << failing;
            }
            EXPECT_THAT(desktop.notices(), testing::Contains("Not enough memory to go on with the race"))
                << name << " at allocation " << failing;
            const int64_t round = race->heat().compiled().round();
            desktop.advance(3);
            EXPECT_GT(race->heat().compiled().round(), round) << name << " at allocation " << failing;
        }
    // Guards against a test that passes because hardly anything failed: there must be more
    // refusals than acts.
    EXPECT_GT(refusals, count_of(acts));
}

TEST_F(RaceTest, KeysAndButtonsChooseAndPause) {
    const auto race = desktop.open<Race>();
    // The scenes form a ring: left from the first goes to the last, and tab from the last comes
    // back to the first. Restarting keeps the scene.
    for (const auto& [key, kind] : std::initializer_list<std::pair<const char*, Kind>>{
             {"left", QUEENS}, {"tab", MANDELBROT}, {"right", PLASMA}, {"3", QUEENS}, {"r", QUEENS}}) {
        desktop.press(key);
        EXPECT_EQ(race->heat().kind(), kind) << key;
    }
    EXPECT_TRUE(desktop.machine().console.empty());
    EXPECT_FALSE(desktop.machine().logged("warning"));

    // This click pauses the race, so the round stands still. Choosing a scene afterwards makes a
    // heat that runs.
    desktop.click({650, 20});
    const int64_t round = race->heat().compiled().round();
    desktop.advance(3);
    EXPECT_EQ(race->heat().compiled().round(), round);

    desktop.click({140, 20});
    EXPECT_EQ(race->heat().kind(), PLASMA);
    EXPECT_FALSE(race->heat().paused());
}

TEST_F(RaceTest, TheSourceScrollStaysInRange) {
    const auto race = desktop.open<Race>();
    desktop.press("space");
    desktop.press("pgdn");
    // A page is the five lines that the source has room for, and scrolling back past the top stops
    // at 0.
    EXPECT_EQ(race->source_scroll(), 5);
    desktop.wheel({100, 500}, -2);
    EXPECT_EQ(race->source_scroll(), 0);

    const int lines = std::ranges::count(entry(MANDELBROT).source, '\n');
    // This window is too short to show the source, and the limit becomes the last line. Growing
    // again pulls the scroll back to lines - 5, so that the five visible rows are filled.
    desktop.resize({816, 200});
    desktop.wheel({100, 100}, 100);
    EXPECT_EQ(race->source_scroll(), lines - 1);
    desktop.resize(RaceLayout::INITIAL_SIZE);
    EXPECT_EQ(race->source_scroll(), lines - 5);
}

// The result strip's lines are cut where its clip is, so a wider window shows more of them and changes none of what a
// narrower one showed.
TEST_F(RaceTest, TheResultLinesStopAtTheStripsClip) {
    desktop.open<Race>();
    desktop.press("space");
    // The rows of the two lines in the strip of a window 300 wide, from the lines' left to the clip, 8 pixels inside
    // the strip's right edge.
    const auto shown_of_300 = [&](int width) {
        const Size size{width, RaceLayout::INITIAL_SIZE.height};
        desktop.resize(size);
        // The width is what remains of 300 after both margins, the 14 pixels before the text and
        // the 8 after it: 246.
        Canvas lines(300 - 2 * RaceLayout::MARGIN - 14 - 8, 46);
        lines.blit_part(desktop.canvas(), {}, Rect::at(RaceLayout(size).result().origin().moved(14, 10), lines.size()));
        return lines;
    };
    EXPECT_EQ(first_difference(shown_of_300(300), shown_of_300(340)), "");
}
// A time is never shown cut, which would read as another figure: a lane too narrow for it in large letters writes it
// in small ones, and what follows the time shows only where it fits whole. The time is measured, so its length varies
// from run to run: the narrow windows are the one whose lane just holds it in large letters, and one a pixel narrower.
TEST_F(RaceTest, ALaneShowsItsTimeWholeOrInSmallLetters) {
    const auto race = desktop.open<Race>();
    ASSERT_TRUE(desktop.advance_until([&] { return race->heat().interpreted().last().has_value(); }));
    desktop.press("space");
    const std::string time = RaceText::duration(race->heat().interpreted().last()->micros);
    const auto lane_of = [](int width) { return RaceLayout({width, 560}).stats(Side::INTERPRETED); };
    int holding = RaceLayout::INITIAL_SIZE.width;
    // Narrows the window a pixel at a time until the next step would make the lane too narrow for
    // the time in large letters.
    while (holding > 1 && lane_of(holding - 1).width() >= Gfx::text_width(time, Gfx::TITLE))
        --holding;
    const int per_end = Gfx::text_width(time, Gfx::SMALL) + 8 + Gfx::text_width("per picture", Gfx::SMALL);
    const struct {
        int width;
        FontId font;
        // Whether "per picture" is expected after the time.
        bool per_round;
    } CASES[] = {{RaceLayout::INITIAL_SIZE.width, Gfx::TITLE, true},
                 {holding, Gfx::TITLE, false},
                 {holding - 1, Gfx::SMALL, per_end <= lane_of(holding - 1).width()}};
    for (const auto& [width, font, per_round] : CASES) {
        const Size size{width, 560};
        Canvas drawn(size);
        // Being resized makes the next draw paint everything, which a fresh canvas needs.
        race->resized(size);
        race->draw(drawn);
        const Rect band = lane_of(width);
        Canvas expected(size);
        expected.fill(band, Theme::WINDOW);
        const Point corner = band.origin().moved(0, 6), small_corner = corner.moved(0, 9);
        const int64_t end = expected.text(font == Gfx::TITLE ? corner : small_corner, time, Theme::TEXT, font);
        if (per_round)
            expected.text({end + 8, small_corner.y}, "per picture", Theme::DIM, Gfx::SMALL);
        // The comparison stops at the time's own line, since the expected canvas holds nothing of
        // what the lane writes below it.
        const Rect time_line = band.with_height(28);
        Canvas shown(time_line.size()), wanted(time_line.size());
        shown.blit_part(drawn, {}, time_line);
        wanted.blit_part(expected, {}, time_line);
        EXPECT_EQ(first_difference(shown, wanted), "") << width << " " << time;
    }
}

TEST_F(RaceTest, PartialFramesLeaveWhatAFullOneWouldPaint) {
    const auto race = desktop.open<Race>();
    for (const char* scene : {"2", "3"}) {
        desktop.press(scene);
        // Waits for several rounds, so that the canvas has been built up by many partial frames
        // before it is compared.
        ASSERT_TRUE(desktop.advance_until([&] { return race->heat().interpreted().round() > 1; }));
        const Canvas partial = desktop.canvas();
        Canvas full(partial.size());
        // Without this the draw could paint just what changed and leave the rest of the new canvas
        // blank.
        race->resized(full.size());
        race->draw(full);
        EXPECT_EQ(first_difference(partial, full), "") << scene;
    }

    // Nothing in the race changes here but the accent, and the next frame must still repaint the
    // chosen tab in it.
    Theme::set_accent(Theme::BLUE);
    desktop.frame();
    EXPECT_EQ(desktop.pixel({242, 22}), Theme::BLUE);
}

} // namespace
