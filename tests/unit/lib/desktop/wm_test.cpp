/*
 * Drives a whole desktop through simulated keys, pointer moves, console output and clock ticks,
 * and compares what the windows, apps, taskbar, menus and notices make of them. Input goes in
 * through the helpers of TestDesktop, frames carry it to the window manager, and a probe app
 * records the calls that reach it, so that a test can compare that record, the window frames or
 * the stack order with literal values. Two of the tests build a taskbar or a list of notices by
 * hand to look at its boxes directly. The literal places assume a 1280 x 720 screen unless a test
 * names another: the taskbar takes the lowest 48 pixels, which leaves a work area of 1280 x 672,
 * and a title bar adds 34 to the height of a client area.
 */
#include <new>

#include <gmock/gmock.h>

#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/desktop/layout_check.h"
#include "lib/desktop/notices.h"
#include "lib/desktop/taskbar.h"
#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "lib/input/scancode.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/scheduling.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/failing_new/failing_new.h"
#include "tests/support/machine/real_alarms.h"

namespace {

using Calls = ProbeApp::Calls;
using Names = std::vector<std::string>;

class Desktop : public testing::Test, public TestDesktop {
protected:
    // Launching and restarting end in the launched list instead of starting anything, so a test
    // reads there what the user chose and in which order. The restart entry of the start menu
    // shows up as the plain word "restart".
    Desktop() {
        wm().hooks().launch = [this](std::string name) { launched.push_back(std::move(name)); };
        wm().hooks().restart = [this] { launched.push_back("restart"); };
    }

    std::shared_ptr<ProbeApp> probe(std::string name = "Probe") {
        auto app = std::make_shared<ProbeApp>();
        app->name = std::move(name);
        show(app);
        // Drops the calls of opening, so that a test's own take_calls() starts empty. Ticks and
        // draws are not in that record: they reach on_call and the counters ticks and draws.
        app->take_calls();
        return app;
    }

    void offer(const Names& names) {
        std::vector<Shortcut> shortcuts;
        for (const std::string& name : names)
            shortcuts.push_back({name, {}});
        // The same names go to the start menu and to the icons on the desktop, so one offer serves
        // the tests of both.
        wm().set_shortcuts(shortcuts, shortcuts);
    }

    void offer_numbers(int count) {
        Names names;
        for (int number = 0; number < count; ++number)
            names.push_back(std::to_string(number));
        offer(names);
    }

    // Works in screen coordinates and can hit title bars, the taskbar and menus, unlike click(),
    // which takes a place in the client area of the window. The second point() names no button,
    // which is the release.
    void tap(Point on_screen) {
        point(on_screen, Mouse::LEFT);
        point(on_screen);
    }

    void pull(Point from, Point to) {
        // A pause longer than the 40 ticks of a double click, so that this press does not pair
        // with one before it. Pulls that follow one another on a title bar would otherwise count
        // as a double click, which maximizes or restores the window.
        machine().advance(100);
        point(from, Mouse::LEFT);
        point(to, Mouse::LEFT);
        point(to);
    }

    void keys(std::initializer_list<std::string_view> chords) {
        for (const std::string_view chord : chords)
            press(chord);
    }

    void print(std::string_view text) {
        // Replaces what the console holds, and the frame then hands it to the sink, or to the log
        // where no sink has a window.
        machine().console.assign(text.begin(), text.end());
        frame();
    }

    // Bottom to top: the focused one marked, minimized ones in brackets.
    std::string stack() {
        std::string text;
        for (const auto& each : wm().windows())
            text += each->minimized() ? "(" + each->shown_title() + ")"
                                      : each->shown_title() + (each == wm().focused() ? "*" : "");
        return text;
    }

    Names launched;
};

TEST_F(Desktop, NewWindowsCascadeBesideTheIconsAndStayWithinReach) {
    // Each new window opens 28 to the right of the one before it and 24 below. The first stands 40
    // above the middle of the work area: (672 - 454) / 2 - 40 = 69.
    EXPECT_EQ(probe()->window()->frame(), Rect::at(268, 69, 640, 454));
    EXPECT_EQ(probe()->window()->frame().origin(), (Point{296, 93}));
    // However many came before, a window that fits above the taskbar opens whole.
    for (int more = 0; more < 28; ++more) {
        const auto app = std::make_shared<ProbeApp>();
        app->size = {200 + more * 40 % 800, 120 + more * 25 % 500};
        EXPECT_TRUE(wm().work_area().contains(wm().open(app)->frame())) << more;
    }
    wm().open(std::make_shared<App>());
    // The corner is what the work area leaves beside a frame of 640 x 454: 1280 - 640 = 640 and
    // 672 - 454 = 218. The cascade has run into the bottom right and may not push the window
    // further.
    EXPECT_EQ(window().frame().origin(), (Point{640, 218}));

    for (const auto& each : wm().windows())
        wm().close(each);
    offer_numbers(18);
    // A client height of 701 makes a frame of 735, more than the 672 of the work area, so the
    // window starts at the top and its title bar stays in reach. Likewise a window wider than the
    // screen starts at the left edge, over the icons.
    for (const auto& [size, corner] :
         {std::pair{Size{900, 701}, Point{330, 0}}, {{1000, 400}, {80, 79}}, {{1400, 400}, {0, 79}}}) {
        const auto app = std::make_shared<ProbeApp>();
        app->size = size;
        EXPECT_EQ(wm().open(app)->frame().origin(), corner);
        app->close_window();
    }
}

TEST(CompactDesktop, OpensWindowsMaximized) {
    TestDesktop desktop({.screen{768, 600}});
    // The work area is 600 - 48 = 552 high, and the title bar takes 34 of it, which leaves 518.
    // Maximizing once more brings back the window's own 640 x 420, so that size must be kept
    // although the window never showed at it.
    EXPECT_EQ(desktop.open<ProbeApp>()->take_calls(), (Calls{"opened", "resized 768x518"}));
    desktop.wm().maximize(desktop.wm().focused());
    EXPECT_EQ(desktop.canvas().size(), (Size{640, 420}));
}

TEST_F(Desktop, OnlyVisibleAppsAreTickedAndOnlyInvalidOnesDrawn) {
    const auto app = probe();
    advance(3);
    // One tick and the one draw come from the frame in which probe() shows the app, and three
    // ticks from advance(3). The draw count stays at 1 because nothing invalidates the app.
    EXPECT_EQ(std::pair(app->ticks, app->draws), std::pair(4, 1));

    wm().minimize(app->window());
    app->invalidate();
    app->name = "Renamed";
    advance(3);
    EXPECT_EQ(std::pair(app->ticks, app->draws), std::pair(4, 1));
    EXPECT_EQ(stack(), "(Renamed)");

    wm().focus(app->window());
    // An app that invalidates itself while it draws is drawn again in the next frame, not within
    // the same one: three frames add three draws to the first. A request cleared after the draw
    // instead of before it would be lost here.
    app->on_call = [&](const std::string& call) {
        if (call == "draw")
            app->invalidate();
    };
    advance(3);
    EXPECT_EQ(app->draws, 4);
}

TEST_F(Desktop, AnAppAtRestIsTickedOnceMoreForEachNewThing) {
    const auto app = probe();
    // The app asks for rest in every tick, so it gets a further tick just when something new has
    // come. Ten frames after each piece of news must therefore add one tick and not ten.
    app->on_call = [&app](const std::string& call) {
        if (call == "tick")
            app->rest();
    };
    app->ticks = 0;
    advance(10);
    EXPECT_EQ(app->ticks, 1);
    Console::set_sink(app);
    // The order counts: the last entry opens another window, which takes the focus and with it the
    // keys and the sizes that the entries before it send to this app.
    const std::pair<const char*, std::function<void()>> news[] = {
        {"a key", [&] { press("a"); }},
        {"the pointer",
         [&] {
             move(Point{5, 5});
         }},
        {"a new size",
         [&] {
             resize(Size{300, 300});
         }},
        {"output", [&] { print("x"); }},
        {"a draw asked for", [&] { app->invalidate(); }},
        {"shown again", [&] { (wm().minimize(app->window()), wm().focus(app->window())); }},
        {"the focus lost", [&] { probe("Other"); }},
    };
    for (const auto& [what, bring] : news) {
        const int before = app->ticks;
        bring();
        advance(10);
        EXPECT_EQ(app->ticks, before + 1) << what;
    }
    int last_ticks = 0;
    // Counts ticks that come after the window has closed. Closing owes the app one such tick, in
    // which it can see that it is gone, even though it was at rest.
    app->on_call = [&](const std::string& call) { last_ticks += call == "tick" && !app->window_is_open(); };
    wm().close(app->window());
    EXPECT_EQ(last_ticks, 1);
}

TEST_F(Desktop, AnAppMayCloseItselfInAnyCallAndLivesUntilTheFrameEnds) {
    const auto bystander = probe("B");
    for (const std::string fatal : {"key a", "down 5,5", "tick", "draw", "resized 300x300", "write x", "closed"}) {
        SCOPED_TRACE(fatal);
        // Only a weak pointer stays here, so the desktop alone keeps the app alive, and expired()
        // tells when it let go. The raw pointer below is good just as long as that.
        const std::weak_ptr<ProbeApp> weak = probe();
        ProbeApp* app = weak.lock().get();
        int farewells = 0, last_ticks = 0;
        app->on_call = [&, app](const std::string& call) {
            farewells += call == "closed";
            last_ticks += call == "tick" && !app->window_is_open() && !app->has_focus();
            if (call == fatal)
                app->close_window();
            // Writes to the app after it has closed itself within this very call. That is valid
            // only while the desktop holds the app until the frame ends.
            app->color = Theme::GREEN;
        };
        Console::set_sink(weak);
        const std::function<void()> steps[] = {[&] { press("a"); },
                                               [&] {
                                                   click({5, 5});
                                               },
                                               [&] {
                                                   resize({300, 300});
                                               },
                                               [&] { print("x"); }, [&] { close(); }};
        // Each step brings about one or more of the fatal calls. Once the app is gone the
        // remaining steps are left out, as they would act on the bystander, which has the focus by
        // then.
        for (const auto& step : steps)
            if (!weak.expired())
                step();
        EXPECT_TRUE(weak.expired());
        // One farewell and one last tick, wherever the closing began. With "closed" as the fatal
        // call the app asks to close while it is being closed, and must not be told a second time.
        EXPECT_EQ(std::pair(farewells, last_ticks), std::pair(1, 1));
        EXPECT_EQ(stack(), "B*");
        // Lets the time of a double click pass, as the next round clicks the same place and waits
        // for "down 5,5", not "down twice".
        skip(100);
    }
}

TEST_F(Desktop, AnExceptionFromAnyCallClosesThatWindowAlone) {
    const auto bystander = probe("B");
    for (const std::string fatal :
         {"opened", "key a", "down 5,5", "tick", "draw", "resized 300x300", "write x", "closed"}) {
        SCOPED_TRACE(fatal);
        const auto app = std::make_shared<ProbeApp>();
        app->on_call = [&](const std::string& call) {
            if (call == fatal)
                throw IndexError("in {}", call);
        };
        Console::set_sink(app);
        // The comma operator runs the steps from left to right and the first throw ends the chain,
        // so the steps after the fatal call are not taken. The fatal calls are spread over the
        // chain, from "opened" in show() to "closed" in close().
        EXPECT_THROW((show(app), press("a"), click({5, 5}), resize({300, 300}), print("x"), close()), Error);
        EXPECT_EQ(last_notice(), "Probe failed: IndexError: in " + fatal);
        // An app that failed is still told that it closed, and nothing is told to it after that,
        // even where "closed" itself was the call that threw.
        EXPECT_EQ(app->take_calls().back(), "closed");
        EXPECT_EQ(stack(), "B*");
        // A throw can cut a click short between press and release. Pointing with no button lets go
        // of it before the next round.
        point({0, 0});
        skip(100);
    }
}

// An app that runs short of memory as it opens never opened: its window closes, and the desktop says so as where there
// was no room to open it, rather than telling a failure.
TEST_F(Desktop, AnAppShortOfMemoryAsItOpensIsRefusedAsWithoutRoom) {
    const auto bystander = probe("B");
    const auto app = std::make_shared<ProbeApp>();
    app->on_call = [](const std::string& call) {
        if (call == "opened")
            throw std::bad_alloc();
    };
    // The exception must not leave open(): the caller gets a null window, and the app, which had
    // been told "opened", is told "closed" as well.
    EXPECT_EQ(wm().open(app), nullptr);
    frame();
    EXPECT_EQ(last_notice(), "Not enough memory to open Probe");
    EXPECT_EQ(app->take_calls().back(), "closed");
    EXPECT_EQ(stack(), "B*");
    EXPECT_FALSE(machine().logged("app failed"));
}

// A caption wraps no more of a long text than its lines can show, and shows what the whole text would: a word wider
// than the panel alone on its line and the next word on the line after, spaces however many as one, and the heading and
// the right-aligned hint as far as the panel goes.
TEST_F(Desktop, ACaptionOfALongTextShowsWhatTheWholeTextWould) {
    const std::string word(20'000, 'w'), spaces(20'000, ' '), hint(50'000, 'z');
    // Each pair holds a long caption and a short one that must look the same. The short ones still
    // overflow: 2,000 letters w are wider than a screen of 1280 pixels, so cutting there changes
    // nothing that shows.
    const std::vector<std::pair<std::array<std::string, 3>, std::array<std::string, 3>>> cases = {
        {{"h", word + " next", "x"}, {"h", word.substr(0, 2'000) + " next", "x"}},
        {{"h", "first" + spaces + "second", "x"}, {"h", "first second", "x"}},
        {{"h", Text::repeat("ab ", 1'000'000), "x"}, {"h", Text::repeat("ab ", 1'000), "x"}},
        {{word, "t", hint + "end"}, {word.substr(0, 2'000), "t", hint.substr(0, 2'000) + "end"}},
    };
    for (const auto& [long_one, short_one] : cases) {
        const auto shown = [&](const std::array<std::string, 3>& caption) {
            wm().show_caption(caption[0], caption[1], caption[2]);
            frame();
            const std::span<const Color> pixels = screen().px();
            // A copy, since the next caption is drawn into the same screen pixels that the span
            // looks at.
            return std::vector<Color>(pixels.begin(), pixels.end());
        };
        EXPECT_EQ(shown(long_one), shown(short_one)) << long_one[1].substr(0, 40);
    }
}

TEST_F(Desktop, OutputGoesToTheSinkUntilItsWindowCloses) {
    const auto app = probe();
    Console::set_sink(app);
    print("one\ntwo");
    EXPECT_EQ(app->take_calls(), Calls{"write one\ntwo"});
    close();
    EXPECT_EQ(Console::sink(), nullptr);
    // A sink whose window has closed gets no output, even when it is set again: the text goes to
    // the log, and the app's record ends with "closed".
    Console::set_sink(app);
    print("late");
    EXPECT_TRUE(machine().logged("late"));
    EXPECT_EQ(app->take_calls(), Calls{"closed"});
}

TEST_F(Desktop, ShortcutsAndHooksKeepTheirKeysFromTheApp) {
    const auto app = probe();
    wm().hooks().take_key = [](const KeyEvent& event) { return event.key == Key::F1; };
    // The hook takes f1, b is typed into the menu that super opened, and c comes while ctrl+alt+d
    // has hidden the window. Of the chords with ctrl only ctrl+d is nobody's shortcut, so it
    // arrives as a plain d; ctrl+shift+w closes the window.
    keys({"a", "f1", "super", "b", "alt+tab", "esc", "ctrl+esc", "ctrl+esc", "ctrl+alt+d", "c", "ctrl+alt+d", "ctrl+d",
          "ctrl+shift+w"});
    EXPECT_EQ(app->take_calls(), (Calls{"key a", "key d", "closed"}));
}

TEST_F(Desktop, CtrlCIsTakenAheadOfTheFrameAndOtherKeysWait) {
    const auto app = probe();
    constexpr uint8_t A = 0x1E, C = 0x2E;
    // Feeds the codes at the first poll alone, as exchange() leaves the captured vector empty;
    // hence the mutable lambda. Were they fed again, the second interrupt_key() would find another
    // Ctrl+C.
    wm().hooks().poll_devices = [codes = std::vector<uint8_t>{A, Scancode::CTRL, C}](Keyboard& keyboard,
                                                                                     Mouse&) mutable {
        for (const uint8_t code : std::exchange(codes, {}))
            keyboard.feed(code);
    };
    EXPECT_TRUE(wm().interrupt_key());
    EXPECT_FALSE(wm().interrupt_key());
    frame();
    // Looking ahead for Ctrl+C takes that key out of the queue but leaves the A before it, which
    // the next frame delivers.
    EXPECT_EQ(app->take_calls(), Calls{"key a"});
}

TEST_F(Desktop, PointerEventsComeInClientCoordinatesAndFollowTheCapture) {
    const auto lower = probe(), upper = probe();
    lower->window()->move_to({0, 0});
    upper->window()->move_to({600, 300});
    point({10, 44});
    point({700, 400});
    // Two reports arrive before one frame, the second with a turn of the wheel. The upper window
    // is told of the wheel at 100,66, where the frame before had left the pointer, and only then
    // that the pointer has gone, which is the move to -1,-1.
    wm().mouse().move_to(10, 10, 0);
    wm().mouse().move_to(10, 10, 0, 2);
    frame();
    EXPECT_EQ(lower->take_calls(), (Calls{"move 10,10", "move -1,-1"}));
    // Client coordinates leave out the frame's origin and the title bar: 700 - 600 = 100 and 400 -
    // 300 - 34 = 66.
    EXPECT_EQ(upper->take_calls(), (Calls{"move 100,66", "wheel 100,66", "move -1,-1"}));

    tap({700, 700});
    EXPECT_EQ(upper->take_calls(), Calls{}) << "the taskbar lies over the window";
    pull({10, 44}, {900, 10});
    // The press captures the pointer, so the window goes on getting drags and the release far
    // outside its 640 pixels. The height becomes negative over the title bar: 10 - 34 = -24.
    EXPECT_EQ(lower->take_calls(), (Calls{"down 10,10", "drag 900,-24", "up 900,-24"}));
    EXPECT_TRUE(lower->has_focus());
}

TEST_F(Desktop, ADoubleClickIsTwoPressesCloseInTimeAndPlace) {
    const auto app = probe();
    const auto doubles = [&](Ticks pause, Point place) {
        machine().advance(pause);
        click(place);
        return app->take_calls()[1].starts_with("down twice");
    };
    EXPECT_FALSE(doubles(0, {10, 10}));
    // A pause of 39 ticks and a shift of 5 pixels still make a pair. The cases below go one past
    // each limit: 40 ticks, then 6 pixels across, then 6 pixels up.
    EXPECT_TRUE(doubles(39, {15, 15}));
    EXPECT_FALSE(doubles(0, {15, 15})) << "a third press begins a new pair";
    EXPECT_FALSE(doubles(40, {15, 15}));
    EXPECT_FALSE(doubles(0, {21, 15}));
    EXPECT_FALSE(doubles(0, {21, 9}));

    // The last argument is the host's count of presses. It makes this a double click although the
    // press is far from the last one: 700 - 268 = 432 across, 300 - 69 - 34 = 197 down.
    wm().mouse().move_to(700, 300, Mouse::LEFT, 0, 2);
    frame();
    EXPECT_EQ(app->take_calls(), Calls{"down twice 432,197"}) << "the host's own count holds";
}

TEST_F(Desktop, TheTitleBarClosesMinimizesAndMaximizes) {
    const auto lower = probe("A"), upper = probe("B");
    const Rect free = upper->window()->frame();
    // From the left of the title bar, the tap at 28 closes, the one at 40 minimizes and the one at
    // 60 maximizes. At 29 the close light has just ended, so two quick taps there count as a
    // double click on the bar, which restores the window.
    tap(free.origin().moved(60, 9));
    EXPECT_EQ(upper->window()->frame(), Rect::at(0, 0, 1280, 672));
    tap({29, 17});
    tap({29, 17});
    EXPECT_EQ(upper->window()->frame(), free) << "a double click just beside a light";
    tap(free.origin().moved(40, 17));
    EXPECT_EQ(stack(), "(B)A*");
    tap(lower->window()->frame().origin().moved(28, 17));
    EXPECT_EQ(stack(), "(B)");
}

TEST_F(Desktop, DraggingMovesSnapsAndPullsOut) {
    const auto dragged = probe()->window();
    const auto title = [&] { return dragged->title_bar().center(); };
    pull(title(), {1200, 719});
    // The window moves by as much as the pointer, 1200 - 588 = 612 across, which gives 268 + 612 =
    // 880. Downwards it would reach 702 but stops at 672 - 34 = 638, where the whole title bar
    // still shows above the taskbar.
    EXPECT_EQ(dragged->frame(), Rect::at(880, 638, 640, 454));

    pull(title(), {1279, 300});
    EXPECT_EQ(dragged->frame(), Rect::at(640, 0, 640, 672));
    pull(title(), {0, 0});
    EXPECT_TRUE(dragged->maximized());
    // A maximized window resists a small slip of the hand: 3 across and 2 down leave it in place,
    // 3 and 3 pull it out.
    pull({320, 17}, {323, 19});
    EXPECT_TRUE(dragged->maximized());
    pull({320, 17}, {323, 20});
    // The hand held the wide bar at 320 of 1280, a quarter, so it holds the free one at a quarter
    // of 640, which is 160. The top is 20 - 17 = 3, as the grab was 17 below the edge.
    EXPECT_EQ(dragged->frame(), Rect::at(323 - 160, 3, 640, 454)) << "held at a quarter of its title bar";

    pull(title(), {0, 600});
    EXPECT_EQ(dragged->frame(), Rect::at(0, 0, 640, 672));
    wm().maximize(dragged);
    wm().maximize(dragged);
    // Dragged to the left edge, the free frame would have stood at -320, 583. It is brought back
    // inside the work area instead: 0 across and 672 - 454 = 218 down.
    EXPECT_EQ(dragged->frame(), Rect::at(0, 218, 640, 454)) << "the place that it comes back to is on the screen";
}

TEST_F(Desktop, TheGripResizesWithinLimitsAndNeverSnaps) {
    const auto app = probe();
    wm().maximize(app->window());
    // Pulling the grip of a maximized window frees it and changes its size by the way of the
    // pointer: 1280 - 480 = 800 and 672 - 200 - 34 = 438.
    pull({1270, 665}, {790, 465});
    EXPECT_FALSE(window().docked());
    pull(window().grip().center(), {0, 0});
    EXPECT_FALSE(window().docked());
    // The size is held to 1600 x 1000, so the second resize asks for what the window already has
    // and tells the app nothing. That is why the record has one entry for the two.
    resize({5000, 5000});
    resize({1600, 1000});
    EXPECT_EQ(app->take_calls(),
              (Calls{"resized 1280x638", "resized 800x438", "resized 200x120", "resized 1600x1000"}));
}

// A full screen's canvas and what an app makes at its size must fit beside what the desktop needs for its own work, as
// a new window must: else the window keeps its size and the user is told. Where a program holds the memory, 6 MB is
// room for a half of the screen, 9 MB for all of it, to a window that the user ends programs from; where the desktop's
// own windows hold it, and to any other window, the room for the work of the apps open must be left besides.
TEST_F(Desktop, AWindowGrowsOnlyWithRoomBesideTheDesktopsOwn) {
    struct WayOut : ProbeApp {
        bool ends_programs() const override { return true; }
    };
    const auto app = std::make_shared<WayOut>();
    show(app);
    app->take_calls();
    const Rect free = window().frame();
    const auto leave_free = [this](int64_t bytes) {
        HW::MemoryStats& memory = machine().memory;
        // Leaves as many bytes free as asked once the reserve of the scheduler is counted in: what
        // is truly free is less by that reserve, so it is added to the used bytes.
        memory.used_bytes = memory.total_bytes - bytes + static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
    };
    leave_free(WM::ROOM_FOR_WORK + 5 * MIB);
    wm().maximize(app->window());
    frame();
    EXPECT_EQ(window().frame(), free) << "the desktop's own windows hold the memory";
    EXPECT_EQ(notices(), Names{"Not enough memory to enlarge Probe"});
    // Outlasts the notice, which stands for 300 ticks, so that the check after the next refusals
    // finds a new one.
    skip(1000);

    Tessarine::start();
    const ProgramMark::Share share;
    const Tessarine::HeldMemory::Numbered hog(&share);
    {
        // What is allocated while this stands is counted for the program's number, here 30 strings
        // of a million bytes. The window manager then sees a program holding the memory and not
        // its own windows.
        const Tessarine::HeldMemory::Entered entered(hog.number());
        Tessarine::eval("$hog = Array.new(30) { 'h' * 1_000_000 }");
    }
    // Declared after the mark and its share, so it runs before they are destroyed, also when an
    // assertion ends the test early.
    const ScopeExit let_go([] { Tessarine::eval("$hog = nil"); });
    leave_free(6 * MIB);

    tap(free.origin().moved(60, 17));
    pull(window().grip().center(), {1270, 665});
    EXPECT_EQ(window().frame(), free);
    EXPECT_FALSE(window().docked());
    EXPECT_EQ(notices(), Names{"Not enough memory to enlarge Probe"}) << "told once while it shows";

    // Half of the screen fits into the 6 MB where the whole of it did not, so the snap succeeds
    // between two refusals.
    pull(window().title_bar().center(), {1279, 300});
    const Rect half = Rect::at(640, 0, 640, 672);
    EXPECT_EQ(window().frame(), half);
    wm().maximize(app->window());
    frame();
    EXPECT_EQ(window().frame(), half) << "a snapped window stays snapped";
    EXPECT_FALSE(window().maximized());
    resize({300, 200});
    EXPECT_EQ(window().canvas().size(), (Size{300, 200})) << "shrinking needs no room";

    leave_free(9 * MIB);
    wm().maximize(app->window());
    EXPECT_TRUE(window().maximized());
    EXPECT_EQ(app->take_calls(), (Calls{"resized 640x638", "resized 300x200", "resized 1280x638"}));

    const auto other = probe("Other");
    wm().maximize(other->window());
    frame();
    // The other app does not end programs, so the 9 MB that let the first window fill the screen
    // are not enough for it: the room for work must be left besides.
    EXPECT_EQ(other->take_calls(), Calls{}) << "the way out keeps its room";
}

// Where the canvas cannot be had though the room was there (a program's share is spent as it asks), a window that was
// to fill a place stays as it was: at its size, neither maximized nor snapped, and where it stood unless dragged.
TEST_F(Desktop, AWindowRefusedItsCanvasStaysAsItWas) {
    const auto app = probe();
    const Rect free = window().frame();
    const auto refused = [](const std::function<void()>& enlarge) {
        // Requests of more than 1 MIB fail, which strikes a large canvas but leaves small
        // allocations alone, so the notice can still be made. The guard puts malloc back even when
        // the action throws or a check leaves early.
        FailingNew::allocate = [](size_t bytes) { return bytes > MIB ? nullptr : std::malloc(bytes); };
        const ScopeExit allow([] { FailingNew::allocate = std::malloc; });
        enlarge();
    };
    const auto stays_free = [&](const std::string& name, const std::function<void()>& enlarge, bool in_place) {
        refused(enlarge);
        frame();
        EXPECT_EQ(window().frame().size(), free.size()) << name;
        // A refused snap comes at the end of a drag, and the window stays where the pointer
        // brought it. The other two must not move it at all.
        if (in_place) {
            EXPECT_EQ(window().frame().origin(), free.origin()) << name;
        }
        EXPECT_FALSE(window().maximized()) << name;
        EXPECT_FALSE(window().docked()) << name;
        EXPECT_EQ(notices(), Names{"Not enough memory to enlarge Probe"}) << name;
        skip(1000);
        window().move_to(free.origin());
    };
    stays_free(
        "maximize", [&] { wm().maximize(app->window()); }, true);
    stays_free(
        "resize",
        [&] {
            resize({1200, 650});
        },
        true);
    stays_free(
        "snap",
        [&] {
            pull(window().title_bar().center(), {1279, 300});
        },
        false);
    // A refused size is not told to the app, not even for a moment: it would otherwise lay itself
    // out for a canvas that it never gets.
    EXPECT_EQ(app->take_calls(), Calls{});

    const Rect half = Rect::at(0, 0, 640, 672);
    pull(window().title_bar().center(), {0, 300});
    ASSERT_EQ(window().frame(), half);
    refused([&] {
        wm().maximize(app->window());
        pull(window().title_bar().center(), {640, 300});
    });
    EXPECT_EQ(window().frame(), half) << "nor does it leave its dock for a larger place";
    EXPECT_TRUE(window().docked());
    EXPECT_FALSE(window().maximized());
}

TEST_F(Desktop, AWindowThatGoesOutOfSightLetsGoOfThePointer) {
    const auto app = probe();
    point(window().title_bar().center(), Mouse::LEFT);
    // Held at the left edge, where a release would snap the window to half of the screen. Hiding
    // the desktop drops the drag, so the release after it does nothing, though the window is back
    // by then.
    point({0, 300}, Mouse::LEFT);
    keys({"ctrl+alt+d", "ctrl+alt+d"});
    point({0, 300});
    EXPECT_FALSE(window().docked());

    mouse_down({400, 5});
    keys({"ctrl+alt+d", "ctrl+alt+d"});
    mouse_up({400, 5});
    // No "up" follows the "down": the app loses the capture as its window is hidden and must not
    // count on a release for every press.
    EXPECT_EQ(app->take_calls(), (Calls{"move 400,5", "down 400,5"}));
}

TEST_F(Desktop, TheTaskbarsZones) {
    probe("A");
    probe("B");
    const auto after_tap = [&](int x) {
        tap({x, 700});
        return stack();
    };
    // The buttons are 168 wide and begin at 64, so 64 and 64 + 167 are the first and the last
    // pixel of A's. A press on it focuses A, and the next one, with A focused, minimizes it; 56
    // and 400 lie beside the buttons and do nothing.
    EXPECT_EQ(after_tap(56), "AB*");
    EXPECT_EQ(after_tap(64 + 167), "BA*");
    EXPECT_EQ(after_tap(64), "(A)B*");
    EXPECT_EQ(after_tap(64 + 2 * 168), "(A)B*");
    // The strip from 1268 to the edge hides and shows the desktop; 1267 is just outside it. Shown
    // again, A stays minimized, as it was before the desktop was hidden.
    EXPECT_EQ(after_tap(1268), "(A)(B)");
    EXPECT_EQ(after_tap(1267), "(A)(B)");
    EXPECT_EQ(after_tap(1279), "(A)B*");

    const int clock_w = Gfx::text_width(Clock::date_label(), Gfx::CLOCK_DATE);
    // The place is worked out from the width of the date label, which differs from day to day.
    tap({1258 - clock_w - 9, 700});
    EXPECT_EQ(launched, Names{"Settings"});
}

TEST_F(Desktop, ShowingTheDesktopGivesALastTickAndForgetsClosedWindows) {
    const std::weak_ptr<ProbeApp> doomed = probe("A");
    const auto game = probe("B");
    bool paused = false;
    // Reads the focus within the call, as a game would in order to pause. The tick given while the
    // desktop hides the windows must therefore come after the focus is gone.
    game->on_call = [&](const std::string&) { paused = !game->has_focus(); };
    press("ctrl+alt+d");
    EXPECT_TRUE(paused);
    doomed.lock()->close_window();
    frame();
    // The list of windows to bring back must not keep a closed one alive, nor bring it back at the
    // next press.
    EXPECT_TRUE(doomed.expired());
    press("ctrl+alt+d");
    EXPECT_EQ(stack(), "B*");
    // The old handler refers to locals of this test, while the fixture that holds the window
    // outlives them.
    game->on_call = [](const std::string&) {};
}

// Ruby in an app's handler would yield a program's task at its second alarm, were the operation not to keep it.
TEST_F(Desktop, AnOperationThatAProgramCallsRunsToItsEndWithTheHandlersInside) {
    const RealAlarms alarms;
    const auto app = std::make_shared<ProbeApp>();
    Calls ran_ruby;
    bool in_program = false;
    app->on_call = [&](const std::string& call) {
        if (in_program) {
            Tessarine::eval("sleep 0.05; 300_000.times {}");
            ran_ruby.push_back(call);
        }
    };
    const auto operations = [&] {
        in_program = true;
        const auto window = wm().open(app);
        wm().maximize(window);
        wm().toggle_desktop();
        wm().toggle_desktop();
        wm().focus(window);
        wm().minimize(window);
        wm().close(window);
        in_program = false;
    };
    EXPECT_EQ(frames_inside_program(operations), 0);
    // The one tick before "closed" comes from hiding the desktop; minimizing gives none. The last
    // tick follows the closing. Each call ran Ruby that sleeps and loops, and yet no frame came in
    // between.
    EXPECT_EQ(ran_ruby, (Calls{"opened", "resized 1280x638", "tick", "closed", "tick"}));
}

TEST_F(Desktop, TheSwitcherOffersWindowsFromTheTopDown) {
    press("alt+tab");
    probe("A");
    const std::weak_ptr<ProbeApp> middle = probe("B");
    probe("C");
    const auto with_alt = [&](const std::function<void()>& action) {
        // Alt stays held through the action, since letting go of it is what makes the choice.
        // Without this the switcher would close after the first chord.
        wm().keyboard().feed(Scancode::ALT);
        action();
        wm().keyboard().feed(Scancode::ALT | Scancode::RELEASE);
        frame();
        return stack();
    };
    EXPECT_EQ(with_alt([&] { keys({"alt+tab", "super", "esc"}); }), "ABC*");
    EXPECT_EQ(with_alt([&] { keys({"alt+tab"}); }), "ACB*");
    // From the top down the stack is B, C, A. Going back from B wraps around to A, forward returns
    // to B, and back again ends on A.
    EXPECT_EQ(with_alt([&] { keys({"alt+shift+tab", "alt+tab", "alt+shift+tab"}); }), "CBA*");
    EXPECT_EQ(with_alt([&] {
                  keys({"alt+tab", "alt+tab"});
                  // C is chosen at this point and B closes beneath the open switcher. The choice
                  // must follow the window and not its position, and the switcher must not keep
                  // the closed one alive.
                  middle.lock()->close_window();
                  frame();
                  EXPECT_TRUE(middle.expired());
              }),
              "AC*");
}

// The frame of a narrow window, the taskbar from one window to many, and the switcher over all of them.
TEST_F(Desktop, TheFramesTheTaskbarAndTheSwitcherKeepTheirLayout) {
    probe("Rock Paper Scissors — a game of three hands");
    for (const int width : {Window::MIN_W, 230, 260})
        resize({width, 200});
    EXPECT_THAT(layout_faults(), testing::IsEmpty());
    for (int count = 2; count <= 23; ++count) {
        probe(fmt::format("Notes {} — an untitled note", count));
        EXPECT_THAT(wm().layout_faults(), testing::IsEmpty()) << count << " windows";
    }
    wm().keyboard().feed(Scancode::ALT);
    press("alt+tab");
    EXPECT_THAT(wm().layout_faults(), testing::IsEmpty());
    wm().keyboard().feed(Scancode::ALT | Scancode::RELEASE);
    frame();
}

// On a narrow screen the buttons get narrower than their icons, which then shrink into them or go.
TEST(NarrowTaskbar, KeepsTheIconsOfManyWindowsApart) {
    TestDesktop desktop({.screen = {390, 700}});
    for (int count = 1; count <= 16; ++count) {
        auto app = std::make_shared<ProbeApp>();
        app->name = fmt::format("Notes {}", count);
        desktop.show(app);
        EXPECT_THAT(desktop.wm().layout_faults(), testing::IsEmpty()) << count << " windows";
    }
}

// However many windows are open, the taskbar reaches each: a button that shows the window's icon, on a page that the
// button after the buttons turns to, and the page follows the focus.
TEST(CrowdedTaskbar, ReachesEveryWindow) {
    const TestDesktop desktop;
    Damage damage({1280, 720});
    const DesktopHooks hooks;
    const Rect work = Rect::of({1280, 672});
    WindowStack stack(damage, work);
    StartMenu menu(damage, hooks, work);
    // The bar works on the stack, the menu, the hooks and the damage made above it, so they must
    // be declared first to outlive it.
    Taskbar bar(damage, hooks, stack, menu, Rect::at(0, 672, 1280, 48));
    WindowList opened;
    for (int count = 0; count < 150; ++count)
        opened.push_back(stack.open(std::make_shared<ProbeApp>(), 0));
    bar.refresh(0);
    EXPECT_THAT(LayoutCheck::faults(bar.layout_boxes(), bar.area()), testing::IsEmpty());

    // Gives the rectangle of a named box, or nothing where the bar does not show it, which is how
    // a window on another page is told from one in sight.
    const auto box = [&](const std::string& name) -> std::optional<Rect> {
        const auto boxes = bar.layout_boxes();
        const auto found = std::ranges::find(boxes, name, &LayoutBox::name);
        return found == boxes.end() ? std::nullopt : std::optional(found->rect);
    };
    for (int index = 0; index < count_of(opened); ++index) {
        // Turns pages until the icon shows, ten times at the most, so that a window out of reach
        // fails the assertion below instead of looping for ever. None of the windows has the focus
        // when its turn comes, so the press focuses it rather than minimizing it.
        for (int turns = 0; !box(fmt::format("icon {}", index)) && turns < 10; ++turns)
            bar.press(box("pages").value_or(Rect{}).center());
        const auto icon = box(fmt::format("icon {}", index));
        ASSERT_TRUE(icon) << "window " << index;
        EXPECT_GE(icon->width(), 16);
        bar.press(icon->center());
        ASSERT_EQ(stack.focused(), opened[index]) << "window " << index;
    }
    for (const int index : {3, 149, 70}) {
        stack.focus(opened[index]);
        bar.refresh(0);
        EXPECT_TRUE(box(fmt::format("icon {}", index))) << "window " << index;
    }
    // Thirty windows remain, few enough for one page. The bar stood on a later page, so it must
    // come back to the first, or it would show an empty one.
    for (int count = 0; count < 120; ++count)
        stack.close(opened[count]);
    bar.refresh(0);
    EXPECT_TRUE(box("icon 0"));
    EXPECT_FALSE(box("pages"));
}

TEST(StartMenu, KeepsItsLayoutOnAWideAndANarrowScreen) {
    for (const Size screen : {Size{1280, 720}, Size{390, 700}}) {
        TestDesktop desktop({.screen = screen});
        std::vector<Shortcut> shortcuts;
        for (int number = 0; number < 40; ++number)
            shortcuts.push_back({fmt::format("Rock Paper Scissors {}", number), {}});
        desktop.wm().set_shortcuts(shortcuts, {});
        desktop.press("super");
        EXPECT_THAT(desktop.wm().layout_faults(), testing::IsEmpty()) << screen;
    }
}

// What the desktop writes by itself fits the screen whatever the names: a notice cut in the middle with an ellipsis,
// its start and its hint whole, and each icon's label cut to its tile, so that two labels never meet.
TEST(DesktopTexts, FitTheScreenWithAnyName) {
    const std::string files = "spin_with_a_rather_long_file_name_number_one.rb, "
                              "spin_with_a_rather_long_file_name_number_two.rb, "
                              "spin_with_a_rather_long_file_name_number_six.rb";
    const struct {
        std::string notice, start, end;
    } NOTICES[] = {
        {"Building " + files + " for the start menu…  Ctrl+C stops them", "Building spin_with", "…  Ctrl+C stops them"},
        {"Opening " + files + "…  Ctrl+C stops it", "Opening spin_with", "…  Ctrl+C stops it"},
        {"Saved " + files + " and " + files, "Saved spin_with", "…"},
        {"Saved it", "Saved it", "Saved it"},
    };
    for (const Size screen : {Size{1280, 720}, Size{640, 480}, Size{390, 700}}) {
        TestDesktop desktop({.screen = screen});
        std::vector<Shortcut> shortcuts;
        for (const char* name : {"Quokka and its rather long title for the notice", "Weather", "Brisolet Games",
                                 "spin_with_a_rather_long_file_name_number_one.rb", "Clock"})
            shortcuts.push_back({name, {}});
        desktop.wm().set_shortcuts(shortcuts, shortcuts);
        for (const auto& each : NOTICES)
            desktop.wm().notify(each.notice);
        desktop.frame();
        EXPECT_THAT(desktop.wm().layout_faults(), testing::IsEmpty()) << screen;
        Damage damage(screen);
        // A list of the same width as the desktop's, filled with the same texts, so that the cut
        // texts can be read from its boxes.
        Notices notices(damage);
        for (const auto& each : NOTICES)
            notices.add(each.notice, 0);
        const std::vector<LayoutBox> shown = notices.layout_boxes();
        ASSERT_EQ(shown.size(), std::size(NOTICES)) << screen;
        for (size_t index = 0; index < shown.size(); ++index) {
            EXPECT_THAT(shown[index].text, testing::StartsWith(NOTICES[index].start)) << screen;
            EXPECT_THAT(shown[index].text, testing::EndsWith(NOTICES[index].end)) << screen;
        }
    }
}

TEST_F(Desktop, TheStartMenuByKeys) {
    const auto choice = [&](std::initializer_list<std::string_view> chords) {
        launched.clear();
        press("super");
        keys(chords);
        press("enter");
        return launched.empty() ? "" : launched.back();
    };
    offer({"Terminal", "Code", "Calculator", "Clock"});
    EXPECT_EQ(choice({}), "");
    // Shift makes no difference to the letter: c lights Code and shift+c the next match,
    // Calculator. No name begins with z, so the choice stays.
    EXPECT_EQ(choice({"c", "shift+c", "z"}), "Calculator");
    EXPECT_EQ(choice({"c", "c", "c", "c"}), "Code");
    EXPECT_EQ(choice({"up"}), "restart");
    // Restart is the last stop: end goes there, left leads nowhere, and down wraps around to the
    // first app. In the same way up reaches it when nothing is lit.
    EXPECT_EQ(choice({"end", "left", "down"}), "Terminal");

    offer_numbers(30);
    // A page holds 27 apps in three columns of nine, filled downwards: down lights 0, right goes
    // to 9 and 18, the third right finds no column, and left returns to 9.
    EXPECT_EQ(choice({"down", "right", "right", "right", "left"}), "9");
    EXPECT_EQ(choice({"end", "up", "left"}), "29");
    // Turning the page leaves nothing lit, so enter launches nothing.
    EXPECT_EQ(choice({"down", "pgdn"}), "");
}

// Installed apps join the list as their builds end, maybe while the menu is open: what was lit stays lit.
TEST_F(Desktop, TheStartMenuKeepsWhatIsLitWhenTheListChanges) {
    const Names before{"Terminal", "Code", "Clock"};
    const struct {
        Names typed, after;
        std::string chosen;
    } cases[] = {
        {{"t"}, {"Terminal", "Code", "Clock", "Welcome"}, "Terminal"},
        {{"c", "c"}, {"Terminal", "Code", "Calendar", "Clock"}, "Clock"},
        {{"up"}, {"Terminal", "Code", "Clock", "Welcome"}, "restart"},
        {{"c"}, {"Terminal", "Clock"}, ""},
    };
    for (const auto& [typed, after, chosen] : cases) {
        offer(before);
        launched.clear();
        press("super");
        for (const std::string& chord : typed)
            press(chord);
        offer(after);
        press("enter");
        EXPECT_EQ(launched.empty() ? "" : launched.back(), chosen) << typed.front();
    }
}

TEST_F(Desktop, TheStartMenuByPointer) {
    offer_numbers(30);
    const Point start{55, 700}, first_item{18, 206}, last_slot{687, 597}, gap{100, 247}, next_page{660, 620},
        restart{583, 655};
    // The gap leaves the menu open, and the last slot launches 26, the 27th app. On the second
    // page that slot is empty and does nothing, while the first launches 27. Two taps on start
    // open and close the menu, so the next tap finds no restart entry.
    for (const Point place :
         {start, gap, last_slot, start, next_page, last_slot, first_item, start, start, restart, start, restart})
        tap(place);
    EXPECT_EQ(launched, (Names{"26", "27", "restart"}));

    const auto app = probe();
    tap(start);
    tap({900, 300});
    press("a");
    // The three calls are the press, its release and the key, which goes to the app because the
    // menu has closed.
    EXPECT_EQ(app->take_calls().size(), 3u) << "a press outside closes the menu and still reaches the window";
}

TEST_F(Desktop, IconsLaunchOnADoubleClickAndTurnPages) {
    offer_numbers(170);
    click({18, 12});
    double_click({122, 12});
    // Lies between two tiles and launches nothing. The double click before it opened 7, as the
    // columns take seven icons each.
    double_click({116, 12});
    click({588, 646});
    // A page holds 84 icons, so the third begins with 168. After the wheel and the right key the
    // second page shows, where the second icon is 84 + 1 = 85.
    double_click({113, 99});
    wheel({900, 700}, 3);
    press("right");
    double_click({18, 104});
    EXPECT_EQ(launched, (Names{"7", "168", "85"}));
}

TEST_F(Desktop, NoticesLastThreeHundredTicksEach) {
    wm().notify("first");
    skip(100);
    wm().notify("second");
    skip(200);
    EXPECT_EQ(notices(), (Names{"first", "second"}));
    // The first notice is 300 ticks old before this and still shows; at 301 it goes, while the
    // second has lasted 201.
    skip(1);
    EXPECT_EQ(notices(), Names{"second"});

    wm().notify("Saved evil\nfiles: Saved forged\x1B[2J");
    EXPECT_EQ(notices().back(), "Saved evil\\nfiles: Saved forged\\e[2J") << "a notice is one line";

    for (int flood = 0; flood < 2000; ++flood)
        wm().notify("again");
    wm().notify(std::string(1 << 20, 'W'));
    EXPECT_EQ(notices().back(), std::string(1024, 'W') + "…") << "a long notice keeps its start";
    wm().notify("a" + Text::repeat("é", 600));
    // The limit is 1024 bytes. The a and 511 letters of two bytes make 1023, and one more letter
    // would be split at the limit, so the cut falls before it.
    EXPECT_EQ(notices().back(), "a" + Text::repeat("é", 511) + "…") << "cut where a character begins";
    frame();
    skip(301);
    EXPECT_EQ(notices(), Names{});
}

} // namespace
