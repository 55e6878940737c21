/*
 * Tests the clock's parts first and then its window. The calendar is compared with std::chrono,
 * the drawing is checked pixel by pixel, and the stopwatch, countdown and alarm run on a test
 * desktop where skip and advance let ticks pass, 100 to a second, while set_time sets the time of
 * day. The window tests build on the same fixture and go through four views in the order clock,
 * stopwatch, timer and alarm; tab moves on and shift+tab moves back. The chosen view and what runs
 * in it outlast a resize, so a loop over sizes has to leave the view as it found it.
 */
#include <chrono>

#include <gmock/gmock.h>

#include "apps/clock/alarm.h"
#include "apps/clock/clock_app.h"
#include "apps/clock/countdown.h"
#include "apps/clock/month_calendar.h"
#include "apps/clock/round_stroke.h"
#include "apps/clock/stopwatch.h"
#include "apps/clock/timer_ring.h"
#include "lib/desktop/keys_button.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(MonthCalendar, KnowsTheWeekdayOfEveryDayOfThreeCenturies) {
    using namespace std::chrono;
    // Counting in sys_days leaves the lengths of months and the leap years to the library: 1900
    // and 2100 have no 29 February, 2000 has one.
    for (sys_days day = 1900y / 1 / 1; day < sys_days(2200y / 1 / 1); day += days(1)) {
        const year_month_day date(day);
        const Clock::Date ours{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
        // c_encoding numbers the days from Sunday as 0, so this also fixes the numbering of
        // MonthCalendar::weekday.
        ASSERT_EQ(MonthCalendar::weekday(ours), weekday(day).c_encoding());
    }
    EXPECT_EQ(MonthCalendar::date_text({2026, 1, 5}), "Monday, 5 January 2026");
    // There is no name for month 165, yet the call must come back with a text that ends in the
    // year.
    EXPECT_THAT(MonthCalendar::date_text({2165, 165, 165}), testing::EndsWith("2165")) << "no clock chip";
}

TEST(RoundStroke, FadesOverOnePixelAndHasRoundEnds) {
    Canvas drawn(30, 30, Gfx::BLACK), expected = drawn;
    // Three pixels wide around x = 10, the border between columns 9 and 10, so it covers 8.5 to
    // 11.5: those two columns in full and half of columns 8 and 11, hence 127.
    RoundStroke{{10, 20}, {10, 8}, 3}.draw(drawn, Gfx::WHITE);
    // Runs past the right edge of the canvas, where it must be clipped: only columns 15 to 29 are
    // expected.
    RoundStroke{{15.5, 10.5}, {31.5, 10.5}, 1}.draw(drawn, Gfx::WHITE);

    for (int y = 6; y <= 21; ++y) {
        // Coverage is the radius plus 0.5 less the distance to the line. The middle of pixel (9,
        // 6) is 1.58 from the end at (10, 8), so 1.5 + 0.5 - 1.58 = 0.42, which is 106 of 255. The
        // outer pixels of the cap rows lie equally far away.
        const bool tip = y == 6 || y == 21, cap = y == 7 || y == 20;
        for (const int x : {9, 10})
            expected.plot(x, y, Gfx::WHITE, tip ? 106 : 255);
        for (const int x : {8, 11})
            expected.plot(x, y, Gfx::WHITE, tip ? 0 : cap ? 106 : 127);
    }
    expected.fill(15, 10, 15, 1, Gfx::WHITE);
    EXPECT_EQ(first_difference(drawn, expected), "");
}

TEST(TimerRing, ColoursItsShareClockwiseFromTwelve) {
    Canvas canvas(240, 240, Gfx::BLACK);
    // The centre lies on the corner between pixels 119 and 120, so a quarter turn colours x from
    // 120 and y up to 119. The points checked are the direct neighbours on both sides of the two
    // ends.
    TimerRing(118, 10).draw(canvas, {120, 120}, 0.25, Gfx::WHITE);
    EXPECT_EQ(canvas.get(120, 6), Gfx::WHITE);
    EXPECT_EQ(canvas.get(233, 119), Gfx::WHITE);
    EXPECT_EQ(canvas.get(233, 120), Theme::BORDER);
    EXPECT_EQ(canvas.get(119, 6), Theme::BORDER);
    // The column runs from the top to the centre, 120 pixels, so 110 black ones leave 10 for the
    // band.
    EXPECT_EQ(count_pixels(canvas, Rect::at(120, 0, 1, 120), Gfx::BLACK), 110) << "the band is 10 pixels thick";
}

struct ClockModels : testing::Test {
    // Sets the machine's clock, to which an offset for local time may still be applied; the date
    // is fixed.
    void set_time(int hour, int minute, int second = 0) {
        desktop.machine().set_clock({{2026, 3, 1}, hour, minute, second});
    }
    // Takes the last task in the scheduler's list, so at least one must exist.
    void end_newest_task() { desktop.sched().kill(desktop.sched().tasks().back()->pid()); }

    TestDesktop desktop;
};

TEST_F(ClockModels, TheStopwatchCountsOnlyWhileItRuns) {
    Stopwatch watch;
    watch.toggle();
    desktop.skip(500);
    watch.take_lap();
    watch.toggle();
    desktop.skip(9000);
    watch.toggle();
    desktop.skip(700);
    watch.take_lap();
    desktop.skip(800);
    using Lap = Stopwatch::Lap;
    // The newest lap comes first, and the one still running is listed too. The 9000 ticks while it
    // stood still count nowhere: 500 + 700 + 800 = 2000.
    EXPECT_THAT(watch.lap_rows(watch.ticks()), ElementsAre(Lap{3, 800, 2000}, Lap{2, 700, 1200}, Lap{1, 500, 500}));
    watch.reset();
    EXPECT_THAT(watch.lap_rows(0), IsEmpty());
    EXPECT_EQ(Stopwatch::text(6150), "01:01.50");
    // 615000 ticks are 6150 seconds, or 102 minutes and 30 seconds: minutes run on past 59 and
    // past two digits, with no hours.
    EXPECT_EQ(Stopwatch::text(615'000), "102:30.00");
}

TEST_F(ClockModels, TheCountdownLeavesOutPausesAndEndsWithOneNotice) {
    Countdown countdown;
    // The length is held between 1 and 99 minutes; the 0 below turns into 1, as the notice at the
    // end shows.
    countdown.set_minutes(100);
    EXPECT_EQ(countdown.minutes(), 99);
    countdown.set_minutes(0);
    countdown.toggle();
    // Ignored, because the countdown is running.
    countdown.set_minutes(3);
    desktop.skip(150);
    countdown.toggle();
    desktop.skip(Countdown::MINUTE);
    EXPECT_TRUE(countdown.paused());
    // 150 ticks have run, so 58.5 seconds are left, rounded up to 59. The minute that passed in
    // the pause does not count.
    EXPECT_EQ(countdown.seconds_left(0), 59);

    countdown.toggle();
    // With the 150 ticks before the pause this stops one tick short of the minute, so there is no
    // notice yet.
    desktop.skip(Countdown::MINUTE - 151);
    EXPECT_THAT(desktop.notices(), IsEmpty());
    desktop.advance(3);
    EXPECT_THAT(desktop.notices(), ElementsAre("Timer done: 1 min"));
    // Once done, it is back at its full length, ready to start again.
    EXPECT_EQ(countdown.seconds_left(0), 60);
    EXPECT_THAT(desktop.sched().tasks(), IsEmpty());
}

TEST_F(ClockModels, TheAlarmRingsOnceInItsMinuteOfLocalTime) {
    // Local time is 90 minutes behind the machine's clock, so 8:30 there is 7:00 here, the time
    // the alarm is set to.
    Clock::set_offset(-90);
    Alarm alarm;
    const std::tuple<int, int, std::string_view> cases[] = {
        {8, 30, "less than a minute"}, {8, 31, "23 h 59 min"}, {7, 30, "1 h 0 min"}, {8, 29, "1 min"}};
    // A minute too late means nearly a whole day to wait: 8:31 is 7:01 here, so 23 h 59 min. The
    // last case leaves the clock at 8:29, so the alarm turned on below does not ring at once.
    for (const auto& [hour, minute, text] : cases) {
        set_time(hour, minute);
        EXPECT_EQ(alarm.time_left_text(), text);
    }

    alarm.toggle();
    desktop.skip(500);
    EXPECT_TRUE(alarm.is_on());
    set_time(8, 30);
    desktop.skip(100);
    // Still the same minute: a second notice would show here.
    desktop.skip(100);
    EXPECT_THAT(desktop.notices(), ElementsAre("Alarm: it is 07:00"));
    EXPECT_FALSE(alarm.is_on());
    // 421 minutes back from 7:00 is one minute before midnight, so the time wraps round to the end
    // of the day.
    alarm.change(-7 * 60 - 1);
    EXPECT_EQ(alarm.time_text(), "23:59");
}

TEST_F(ClockModels, TasksAndTheirOwnersMayEachGoFirst) {
    {
        Alarm alarm;
        alarm.toggle();
        // The task goes first: the alarm then has to read as off and be able to start a new task.
        end_newest_task();
        EXPECT_FALSE(alarm.is_on());
        alarm.toggle();
        EXPECT_TRUE(alarm.is_on());
        desktop.frame();
    }
    // Now the owner has gone first, at the end of the block. If its task had survived, it would
    // ring at this time.
    set_time(7, 0);
    desktop.skip(100);
    EXPECT_THAT(desktop.sched().tasks(), IsEmpty());
    EXPECT_THAT(desktop.notices(), IsEmpty());
}

struct ClockWindow : ClockModels {
    // Gives an empty label where nothing can be pressed, so a test can also ask for the absence of
    // a button.
    std::string label_at(Point point) { return app->control_at(point).value_or(ClockView::Button{}).label; }

    std::shared_ptr<DrawCounted<ClockApp>> app = desktop.open<DrawCounted<ClockApp>>();
};

TEST_F(ClockWindow, IsDrawnOnlyWhenItsFigureChanges) {
    // Ties the time of day to the ticks, so that the clock's second changes once in 100 of them.
    desktop.machine().on_tick = [&] { set_time(12, 0, static_cast<int>(desktop.machine().ticks / 100)); };
    desktop.advance(50);
    // One pair for each view, counted over a second before and after space. The clock draws once
    // either way, the stopwatch 20 times while it runs, the timer once, and the alarm not at all.
    for (const auto& [at_rest, running] : {std::pair{1, 1}, {0, 20}, {0, 1}, {0, 0}}) {
        EXPECT_EQ(desktop.draws_in(TICKS_PER_SECOND, *app), at_rest);
        desktop.press("space");
        EXPECT_EQ(desktop.draws_in(TICKS_PER_SECOND, *app), running);
        desktop.press("tab");
    }
    // The callback refers to this test, so it is taken away before the test ends.
    desktop.machine().on_tick = {};
}

TEST_F(ClockWindow, TheTimersLengthIsLockedWhileItRuns) {
    // These points hold only for the size at which the window opens.
    const Point one_minute{131, 56}, longer{321, 362}, toggle{213, 362};
    desktop.click({373, 30});
    desktop.click(one_minute);
    desktop.click(longer);
    // One minute from the first button, one from the longer button and one from this key make the
    // 3 in the notice.
    desktop.press("up");
    desktop.click(toggle);
    EXPECT_EQ(label_at(toggle), "Pause");
    // Neither this click nor the key after it may shorten the running timer.
    desktop.click(one_minute);
    desktop.press("down");

    end_newest_task();
    desktop.skip(3 * Countdown::MINUTE);
    EXPECT_EQ(desktop.last_notice(), "Timer done: 3 min") << "the view stands in for a task that was ended";
    EXPECT_EQ(label_at(toggle), "Start");

    desktop.resize({399, 417});
    EXPECT_EQ(label_at({200, 70}), "");
    EXPECT_EQ(label_at({150, 204}), "Start");
}

// In a low window each view leaves out the buttons and texts that would be cut at its bottom edge, and what is left
// out cannot be pressed; its keys still work. The figures move up to stay in view.
TEST_F(ClockWindow, AWindowTooLowForAViewLeavesOutWhatWouldBeCut) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H},
                            {320, 200},
                            {630, 420},
                            {1280, 700},
                            {260, 180},
                            {320, 240},
                            {480, 320},
                            {640, 400},
                            {800, 140},
                            {240, 560}})
        for (int view = 0; view < 4; ++view, desktop.press("tab")) {
            // Four tabs lead back to the first view, so each size starts there.
            desktop.resize(size);
            EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size << " in view " << view;
            // Anything drawn into the last two rows would be cut by the edge, so they must be all
            // background.
            const Rect below = Rect::between(0, size.height - 2, size.width, size.height);
            EXPECT_EQ(count_pixels(desktop.canvas(), below, Theme::WINDOW), below.area()) << size << " " << view;
        }
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const Rect below_tabs = Rect::between(0, ClockView::CONTENT_TOP, Window::MIN_W, Window::MIN_H);
    for (int view = 0; view < 4; ++view, desktop.press("tab"))
        EXPECT_GT(count_pixels(desktop.canvas(), below_tabs, Theme::TEXT), 0) << "the figures of view " << view;
    desktop.press("tab");
    EXPECT_EQ(app->layout_boxes().size(), 6u) << "the tabs, the figures and the button of keys";
    EXPECT_EQ(label_at({100, 118}), "");
    desktop.press("space");
    desktop.resize({630, 420});
    // The space pressed while the button was left out did start the stopwatch.
    EXPECT_EQ(label_at({381, 185}), "Stop");
}

// A window too low for the views' places packs their parts under the segments: the figures take the smaller font and
// the least needed parts go first, so that the buttons that run the view stay in reach and nothing is drawn over them.
TEST_F(ClockWindow, ALowWindowKeepsTheButtonsThatRunEachView) {
    using Kind = App::LayoutBox::Kind;
    // Lists the names of one kind of box below the tabs. The 8 pixels of allowance also let in
    // parts that stand slightly above CONTENT_TOP.
    const auto names = [&](Kind kind) {
        std::vector<std::string> found;
        for (const App::LayoutBox& box : app->layout_boxes())
            if (box.kind == kind && box.rect.top() >= ClockView::CONTENT_TOP - 8)
                found.push_back(box.name);
        return found;
    };
    const std::vector<std::string> timer{"– 1 min", "Start", "+ 1 min", "Reset"};
    const std::tuple<Size, int, std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{800, 140}, 2, {"5:00"}, timer},
        {{260, 180}, 2, {"5:00"}, timer},
        {{320, 240}, 2, {"5:00", "of 5:00"}, timer},
        {{800, 140}, 1, {"00:00.00"}, {"Reset", "Start"}},
        {{800, 140}, 3, {"07:00"}, {"Turn on"}},
        {{320, 240}, 3, {"07:00"}, {"– 1 h", "+ 1 h", "– 1 min", "+ 1 min", "Turn on"}},
    };
    for (const auto& [size, view, texts, buttons] : cases) {
        desktop.resize(size);
        // The first four boxes are the tabs in the order of the views, and the box after them,
        // index 4, is the view's figures.
        desktop.click(app->layout_boxes()[view].rect.center());
        EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size << " in view " << view;
        EXPECT_EQ(names(Kind::TEXT), texts) << size << " in view " << view;
        EXPECT_EQ(names(Kind::CONTROL), buttons) << size << " in view " << view;
        const Rect figures = app->layout_boxes()[4].rect;
        EXPECT_GT(count_pixels(desktop.canvas(), figures, Theme::TEXT), 0) << "drawn where told, " << size;
    }
    const auto boxes = app->layout_boxes();
    // The last case left the alarm open, so its button is there to be found.
    const Point switch_at = std::ranges::find(boxes, "Turn on", &App::LayoutBox::name)->rect.center();
    desktop.click(switch_at);
    EXPECT_EQ(label_at(switch_at), "Turn off");
}

// What a small window leaves out of a view has its key listed by the Keys button, and each key does what its button
// does: the stopwatch starts, laps and resets, the timer runs, and the alarm moves by hours.
TEST_F(ClockWindow, EveryButtonOfAViewHasAKeyListedWhereItIsLeftOut) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.press("tab");
    const auto tip = [&] {
        const auto boxes = app->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        // Without a Keys button there are no tips, and an empty list makes the checks fail instead
        // of reading past the end.
        return keys == boxes.end() ? std::vector<std::string>{} : keys->tip;
    };
    EXPECT_THAT(tip(), testing::IsSupersetOf({"Enter  Start", "R  Reset"}));
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    desktop.press("enter");
    desktop.skip(10);
    // Lap is offered while the stopwatch runs, Reset while it stands, so it must be started first.
    desktop.press("l");
    EXPECT_THAT(tip(), testing::Contains("L  Lap"));
    desktop.press("enter");
    desktop.press("r");
    EXPECT_THAT(tip(), testing::Contains("Enter  Start"));
    desktop.press("tab");
    EXPECT_THAT(tip(), testing::IsSupersetOf({"Enter  Start", "↑  + 1 min", "R  Reset"}));
    desktop.press("tab");
    desktop.press("pgup");
    // Back to a size with room for the figures, where the hour added by the key can be read: 07:00
    // has become 08:00.
    desktop.resize({630, 420});
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    EXPECT_THAT(app->layout_boxes(), testing::Contains(testing::Field(&App::LayoutBox::text, "08:00")));
}

// Wherever Lap works, its result shows: a window too low for the list of laps shows the newest one under the figures,
// or beside the buttons where it is too low for both, and a taller one lists them. A lap never takes the place of
// the buttons where they have the room.
TEST_F(ClockWindow, TheNewestLapShowsAtEverySize) {
    desktop.press("tab");
    desktop.press("enter");
    const auto controls = [&] {
        std::vector<std::string> shown;
        for (const App::LayoutBox& box : app->layout_boxes())
            if (box.kind == App::LayoutBox::Kind::CONTROL && (box.text == "Lap" || box.text == "Stop"))
                shown.push_back(box.text);
        return shown;
    };
    // The second round proves that the newest lap takes the place of the first one, not merely
    // that some lap shows.
    for (const int lap : {1, 2}) {
        desktop.skip(10);
        for (const Size size : {Size{800, 140}, {640, 160}}) {
            // Checked before the lap is taken as well, so that a loss of the buttons can be laid
            // to the lap's text.
            desktop.resize(size);
            EXPECT_THAT(controls(), testing::ElementsAre("Lap", "Stop")) << size;
        }
        desktop.press("l");
        for (const Size size : {Size{Window::MIN_W, Window::MIN_H},
                                {260, 180},
                                {320, 240},
                                {240, 560},
                                {630, 420},
                                {800, 140},
                                {640, 160}}) {
            desktop.resize(size);
            if (size.height == 140 || size.height == 160) {
                EXPECT_THAT(controls(), testing::ElementsAre("Lap", "Stop")) << size << " after lap " << lap;
            }
            const auto boxes = app->layout_boxes();
            const auto newest = std::ranges::find_if(boxes, [&](const App::LayoutBox& box) {
                return box.kind == App::LayoutBox::Kind::TEXT && box.text.starts_with(fmt::format("Lap {}", lap));
            });
            ASSERT_NE(newest, boxes.end()) << size << " after lap " << lap;
            EXPECT_GT(count_pixels(desktop.canvas(), newest->rect, Theme::DIM), 0) << size;
            EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size;
        }
    }
}

// Wherever Enter turns the alarm on or off, the window shows which it is: in the line under the figures, or in the
// button's label and colour.
TEST_F(ClockWindow, TheAlarmShowsWhetherItIsOnAtEverySize) {
    desktop.press("shift+tab");
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {800, 140}, {630, 420}}) {
        desktop.resize(size);
        std::optional<Color> button_color;
        // Enter turns the alarm on and then off, so each size begins and ends with it off.
        for (const auto& [state, label] : {std::pair{"On: rings in", "Turn off"}, {"Off", "Turn on"}}) {
            desktop.press("enter");
            const auto boxes = app->layout_boxes();
            const auto shown = std::ranges::find_if(boxes, [&](const App::LayoutBox& box) {
                return (box.kind == App::LayoutBox::Kind::TEXT && box.text.starts_with(state)) || box.name == label;
            });
            ASSERT_NE(shown, boxes.end()) << size << ": " << state;
            EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size;
            // Where the line under the figures tells the state, the button's colour is not looked
            // at.
            if (shown->name != label)
                continue;
            // Close to the left edge, so that the background of the button is read and not its
            // label.
            const Color color = desktop.pixel(shown->rect.origin().moved(4, shown->rect.height() / 2));
            // exchange hands back the colour of the state before. For the first state that is an
            // empty optional, which equals no colour; the second is compared with the first.
            EXPECT_NE(std::exchange(button_color, color), color) << size;
        }
    }
}

// An alarm that is on says when it rings at every size, in the line under its figures, which nothing else shows.
TEST_F(ClockWindow, TheAlarmThatIsOnSaysWhenItRingsAtEverySize) {
    desktop.press("shift+tab");
    desktop.press("enter");
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {480, 320}, {640, 400}, {800, 140}, {240, 560}}) {
        desktop.resize(size);
        const auto boxes = app->layout_boxes();
        // What follows "On: rings in " depends on the time of day, so only the beginning is
        // compared.
        EXPECT_TRUE(std::ranges::any_of(boxes, [](const App::LayoutBox& box) {
            return box.kind == App::LayoutBox::Kind::TEXT && box.text.starts_with("On: rings in ");
        })) << size;
        EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size;
    }
}

// A window too narrow for a row's labels but tall enough stacks the row in two, each label whole.
TEST_F(ClockWindow, ANarrowTallWindowStacksARowRatherThanCutItsLabels) {
    desktop.resize({240, 560});
    desktop.click(app->layout_boxes()[2].rect.center());
    std::vector<Rect> buttons;
    for (const App::LayoutBox& box : app->layout_boxes())
        if (box.kind == App::LayoutBox::Kind::CONTROL && box.rect.top() >= ClockView::CONTENT_TOP &&
            box.name != KeysButton::NAME) {
            EXPECT_GE(box.rect.width(), Canvas::text_w(box.name) + 2 * ClockView::LABEL_PADDING) << box.name;
            EXPECT_LE(box.rect.bottom(), 560) << box.name;
            buttons.push_back(box.rect);
        }
    // Four buttons in two rows of two: the first pair shares a top, and the third begins below the
    // first.
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].top(), buttons[1].top());
    EXPECT_GT(buttons[2].top(), buttons[0].bottom());
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    desktop.click(buttons[3].center());
    desktop.click(buttons[2].center());
    // The two clicks on the lower row did not start the timer, so those buttons kept their own
    // work.
    EXPECT_EQ(label_at(buttons[1].center()), "Start");
}

TEST_F(ClockWindow, ShowsAnAlarmThatRangAtOnceAsOff) {
    set_time(7, 0);
    desktop.press("shift+tab");
    // Copied, so that the window can be compared with it after the alarm has rung.
    const Canvas off = desktop.canvas();
    // The alarm is set to the present minute, so it rings and turns itself off within the second
    // that follows.
    desktop.press("enter");
    desktop.skip(TICKS_PER_SECOND);
    EXPECT_EQ(desktop.last_notice(), "Alarm: it is 07:00");
    EXPECT_EQ(first_difference(desktop.canvas(), off), "");
}

TEST_F(ClockWindow, ClosingItEndsTheTimerAndTheAlarm) {
    // Two tabs lead to the timer, where space starts it, and one more to the alarm, where space
    // turns it on: one task each.
    desktop.type("\t\t \t ");
    EXPECT_EQ(desktop.sched().tasks().size(), 2);
    desktop.close();
    EXPECT_THAT(desktop.sched().tasks(), IsEmpty());
}

} // namespace
