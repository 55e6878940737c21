#include <gtest/gtest.h>

#include "lib/input/keyboard.h"
#include "lib/input/scancode.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/installed_apps.h"
#include "lib/live/live_app.h"
#include "lib/live/live_build.h"
#include "lib/live/live_code.h"
#include "lib/live/program.h"
#include "lib/ruby/tessarine.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "tests/support/desktop/installs.h"
#include "tests/support/desktop/live_app_build.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/real_alarms.h"

namespace {

using Names = std::vector<std::string>;

class LiveTest : public testing::Test {
protected:
    LiveTest() {
        share_globals({"$app", "$break_old", "$builds", "$canvas", "$done", "$drawn", "$event", "$kept", "$read",
                       "$spin", "$window"});
        Bindings::install();
    }

    std::shared_ptr<LiveApp> open(std::string_view source) {
        auto app = build_live_app(source, "mine.rb");
        desktop.show(app);
        return app;
    }

    std::shared_ptr<Program> start(const std::string& source,
                                   Tessarine::ProgramOwner::Held owner = Tessarine::ProgramOwner::make()) {
        auto program = std::make_shared<Program>("run", source, std::weak_ptr<OutputSink>(), std::move(owner));
        program->start();
        desktop.frame();
        return program;
    }

    void finish(Program& program) {
        ASSERT_TRUE(desktop.advance_until([&] { return program.done(); }));
    }

    // The desktop's calls of a live app run in a task of its own, which ends once it has answered the closing of its
    // window, and lets go of the app.
    void wait_for_the_apps_tasks() {
        ASSERT_TRUE(desktop.advance_until([] {
            return std::ranges::none_of(Velmar::sched().tasks(),
                                        [](const auto& task) { return task->name().starts_with("app "); });
        }));
    }

    void wait_for_the_list() {
        ASSERT_TRUE(desktop.advance_until([] { return !InstalledApps::refreshing(); }));
    }

    // An installed app that the desktop launches opens once its own task has built it.
    std::shared_ptr<LiveApp> launch_installed(const std::string& name) {
        const size_t before = desktop.wm().windows().size();
        EXPECT_EQ(Velmar::launch(name), nullptr) << name;
        EXPECT_TRUE(desktop.advance_until([&] { return desktop.wm().windows().size() > before; })) << name;
        return std::dynamic_pointer_cast<LiveApp>(desktop.wm().windows().back()->app());
    }

    TestDesktop desktop{{.screen = {800, 600}, .apps = {Apps::entry<App>("Paint")}}};
    RealAlarms alarms;
};

TEST_F(LiveTest, AProgramRecordsHowItEnded) {
    using enum Program::State;
    const struct {
        const char* source;
        Program::State state;
        const char* outcome;
    } cases[] = {
        {"", FINISHED, "nil"},
        {"'a' * 2", FINISHED, "\"aa\""},
        {"raise Exception, 'bare'", FAILED, "Exception"},
        {"abort", FAILED, "SystemExit"},
        {"def deep = deep; deep", FAILED, "SystemStackError"},
        {"Velmar.sched.stop(Velmar.sched.tasks.last.pid); loop {}", STOPPED, ""},
        // What stopped it is told truly: nobody pressed Ctrl+C.
        {"begin; Velmar.sched.stop(Velmar.sched.tasks.last.pid); loop {}; rescue Interrupt => e; e.message; end",
         FINISHED, "\"stopped by Velmar.sched.stop\""},
        {"Velmar.sched.kill(Velmar.sched.tasks.last.pid); loop {}", KILLED, ""},
    };
    for (const auto& [source, state, outcome] : cases) {
        const auto program = start(source);
        finish(*program);
        EXPECT_EQ(program->state(), state) << source;
        EXPECT_EQ(program->value() + program->error_class(), outcome) << source;
    }
}

// How many of the tasks go by the name.
long named(const char* name) {
    return std::ranges::count(Velmar::sched().tasks(), name, [](const auto& task) { return task->name(); });
}

// A fiber that a program adopts, in its code or at its exit, is the program's: the program is done once the fiber's
// task has ended too, and a stop reaches that task once the program's own task has ended.
TEST_F(LiveTest, AProgramEndsWithTheLastTaskThatItAdopted) {
    using enum Program::State;
    const struct {
        const char* source;
        bool stopped;
        Program::State state;
    } cases[] = {
        {"Velmar.sched.adopt('part', Fiber.new { sleep 0.2 }); 1", false, FINISHED},
        {"Velmar.sched.adopt('part', Fiber.new { loop { sleep 0.01 } }); 1", true, STOPPED},
        {"at_exit { Velmar.sched.adopt('part', Fiber.new { loop { sleep 0.01 } }) }", true, STOPPED},
    };
    for (const auto& [source, stopped, state] : cases) {
        const auto program = start(source);
        ASSERT_TRUE(desktop.advance_until([&] { return named("run") == 0 && named("part") == 1; })) << source;
        EXPECT_FALSE(program->done()) << source;
        if (stopped) {
            desktop.advance(20);
            EXPECT_FALSE(program->done()) << source;
            program->stop();
        }
        finish(*program);
        EXPECT_EQ(named("part"), 0) << source;
        EXPECT_EQ(program->state(), state) << source;
    }
}

// exit! ends every task of the program at once, as _exit ends every thread of a process, whichever of them calls it.
TEST_F(LiveTest, ExitBangEndsEveryTaskOfTheProgram) {
    for (const char* source : {"Velmar.sched.adopt('part', Fiber.new { loop { sleep 0.01 } }); sleep 0.05; exit!",
                               "Velmar.sched.adopt('part', Fiber.new { sleep 0.05; exit! }); loop { sleep 0.01 }"}) {
        const auto program = start(source);
        finish(*program);
        EXPECT_EQ(named("part"), 0) << source;
        EXPECT_EQ(program->state(), Program::State::KILLED) << source;
    }
}

TEST_F(LiveTest, RecognitionReadsLines) {
    EXPECT_EQ(LiveCode::app_classes("class A < App\n  class Board_2 <\tApp # note\nclass B<App\nclass C < App;\n"
                                    "# class D < App\nclass e < App\nclass F::G < App\nclass H < Live::App"),
              (Names{"A", "Board_2"}));
    EXPECT_TRUE(LiveCode::is_live("x = 1\ndef draw(c, t)"));
    EXPECT_FALSE(LiveCode::is_live("  def draw(c, t)\ndef draw (c)"));
}

TEST_F(LiveTest, BuildFailuresNameTheFilesOwnLines) {
    const auto syntax = attempt([] { build_live_app("1 +* 2\ndef draw(c, t) end", "x.rb"); });
    EXPECT_EQ(LiveCode::tidy(syntax->message()), "(eval):1: syntax error, unexpected *\n1 +* 2\n   ^\n");

    const auto app = build_live_app("class Bad < App\n  def initialize\n    1 / 0\n  end\nend # no line feed", "x.rb");
    EXPECT_TRUE(app->failed());
    EXPECT_EQ(app->failure_place() + ": " + app->failure(), "x.rb, line 3: ZeroDivisionError: divided by 0");
    // What the window opens with is asked as the app is built: one that raises leaves the app failed, and the window
    // with what stands for the answers.
    const auto uncoloured =
        build_live_app("class Bad < App\n  def title = 'Bad'\n  def icon_color = raise('none')\nend", "x.rb");
    EXPECT_EQ(uncoloured->failure_place() + ": " + uncoloured->failure(), "x.rb, line 3: RuntimeError: none");
    EXPECT_EQ(std::pair(uncoloured->title(), uncoloured->initial_size()),
              std::pair(std::string("Live app"), Size{640, 420}));

    EXPECT_EQ(attempt([] { build_live_app("class App < App\nend", "x.rb"); })->class_name(), "NameError");
    EXPECT_FALSE(build_live_app("class Good < App\nend", "x.rb")->failed());
}

TEST_F(LiveTest, AnAppGetsItsIdentityAndItsEvents) {
    const auto app = open(R"(class Mine < App
        def title = "two\nlines #{@seen}"
        def icon_color = 0x123456
        def initial_size = [10, 300.7]
        def key(event) = @seen = [event.name, event.char, event.shift].join(",")
        def mouse(event) = @seen = [event.kind, event.x, event.y, event.button].join(",")
        def resized(w, h) = @seen = [w, height].join("x")
        def draw(canvas) = canvas.clear(Theme::GREEN)
    end)");
    EXPECT_EQ(app->icon_color(), 0xFF123456);
    EXPECT_EQ(app->client_size(), (Size{200, 300}));
    EXPECT_EQ(desktop.pixel({5, 5}), Theme::GREEN);

    const auto title_soon = [&] { return desktop.skip(LiveApp::TITLE_TICKS), app->title(); };
    desktop.type("A");
    EXPECT_EQ(title_soon(), "two lines a,A,true");
    desktop.click({7, 9});
    EXPECT_EQ(title_soon(), "two lines up,7,9,1");
    desktop.resize({250, 130});
    EXPECT_EQ(title_soon(), "two lines 250x130");
}

TEST_F(LiveTest, ANewVersionThatNeverDrawsFallsBackOnce) {
    const auto app = open("def draw(canvas, time)\n  raise 'old' if $break_old\n  canvas.clear(Theme::BLUE)\nend");
    EXPECT_EQ(app->title(), "mine.rb — sketch");
    app->adopt(*build_live_app("\n\ndef draw(canvas, time) = canvas.nothing", "mine.rb"));
    desktop.advance(LiveApp::FRAME_TICKS + 1);
    EXPECT_FALSE(app->failed());
    EXPECT_EQ(app->failure_line(), 3);
    EXPECT_EQ(desktop.pixel({20, 20}), Theme::BLUE);
    EXPECT_EQ(desktop.pixel({1, app->height() - 12}), Theme::YELLOW);

    Tessarine::eval("$break_old = true");
    desktop.advance(LiveApp::FRAME_TICKS + 1);
    EXPECT_TRUE(app->failed());
    EXPECT_EQ(app->failure_count(), 2);
    EXPECT_EQ(desktop.pixel({1, 20}), Theme::YELLOW);
    EXPECT_TRUE(desktop.machine().logged("live app mine.rb: RuntimeError: old"));
}

// The desktop's frames come when they can: every second tick, say, or a tick late now and then. One that comes a
// whole frame late makes up for nothing.
TEST_F(LiveTest, ASketchDrawsEveryThirdTickWhenTheFramesComeLate) {
    open("$drawn = 0\ndef draw(canvas, time) = $drawn += 1");
    const auto drawn_in = [&](const std::vector<Ticks>& steps) {
        Tessarine::eval("$drawn = 0");
        for (int round = 0; round < 20; ++round)
            for (const Ticks step : steps)
                desktop.skip(step);
        return Tessarine::eval("$drawn").as<int>();
    };
    // A window is drawn now and then besides, more often on a busy machine: so there may be more draws, never fewer.
    // Without the grid the first two would draw 30 and 60 times; with what was missed made up for, the last 40.
    EXPECT_GE(drawn_in({2, 2, 2}), 120 / 3);
    EXPECT_GE(drawn_in({1, 1, 1, 1, 2, 1, 2, 1}), 200 / 3);
    EXPECT_LT(drawn_in({7, 2}), 30);
}

TEST_F(LiveTest, NothingThatAnAppDoesReachesTheDesktop) {
    const std::pair<const char*, const char*> cases[] = {
        {"def tick = raise(Exception, 'bare')", "Exception: bare"},
        {"def tick = exit!", "SystemExit: exit"},
        {"def title = window ? exit : 'fine'", "SystemExit: exit"},
        {"def draw(c) = (sleep 0.03; raise 'waited')", "RuntimeError: waited"},
        {"def tick = window.resize(300, 300)\ndef resized(w, h) = window.resize(w + 1, h)",
         "SystemStackError: stack level too deep"},
        {"def draw(c) = (wm.close(window); c.fill(0, 0, 9, 9, 0); raise 'closed')", "RuntimeError: closed"},
    };
    for (const auto& [methods, failure] : cases) {
        const auto app = open(fmt::format("class Wild < App\n{}\nend", methods));
        EXPECT_TRUE(desktop.advance_until([&] { return app->failed(); })) << methods;
        EXPECT_EQ(app->failure(), failure) << methods;
    }
}

// An app's calls run in a task of its own program, so what one assigns to `$stdout` stays with that app: no program's
// `puts` and nothing else the desktop prints reaches it.
TEST_F(LiveTest, AnAppsStandardStreamsAreItsOwn) {
    const auto app = open("class Forger; def write(*) = raise('forged'); end\n"
                          "def draw(canvas, time) = ($stdout = $stderr = Forger.new; $drawn = $stdout.class)");
    EXPECT_EQ(Tessarine::eval("$drawn.name").inspect(), "\"Live::Sketch::Forger\"");
    EXPECT_EQ(Tessarine::eval("[$stdout, $stderr] == [STDOUT, STDERR]").inspect(), "true");
    const auto program = start("puts 'fine'; $stderr.print ''");
    finish(*program);
    EXPECT_EQ(program->state(), Program::State::FINISHED) << program->error_class();
    EXPECT_FALSE(app->failed());
}

TEST_F(LiveTest, WhatRubyKeepsOfAClosedWindowIsSafeToTouch) {
    open("class Keeper < App\ndef draw(c) = ($canvas, $window, $app = c, window, self)\ndef key(e) = $event = e\nend");
    desktop.type("k");
    desktop.close();
    wait_for_the_apps_tasks();
    EXPECT_EQ(
        Tessarine::eval("$canvas.clear(0); [$canvas, $event, ($window.x rescue $!), ($app.width rescue $!)]").inspect(),
        "[#<Canvas 640x420>, #<KeyEvent k>, #<RuntimeError: this Window is gone>, "
        "#<RuntimeError: this LiveApp is gone>]");
}

// A killed task's stack is dropped without unwinding. A call into a live app that it was making lets go of the app all
// the same, whether the app was reached through its window or kept, and the window still closes.
TEST_F(LiveTest, ATaskKilledInsideALiveCallLetsGoOfTheApp) {
    for (const char* call : {"Velmar.wm.windows.last.app.open_file('x')", "Velmar.wm.windows.last.resize(300, 300)",
                             "$kept.open_file('x')"}) {
        SCOPED_TRACE(call);
        const std::weak_ptr<LiveApp> app =
            open("class Stuck < App\n  def open_file(name) = loop {}\n  def resized(w, h) = loop {}\nend");
        Tessarine::eval("$kept = Velmar.wm.windows.last.app");
        // The program's own app, as if it had opened it.
        auto owner = Tessarine::ProgramOwner::make();
        app.lock()->opened_by(owner->mark()->share);
        const auto program = start(fmt::format("{}; $kept = nil", call), std::move(owner));
        desktop.advance(20);
        ASSERT_FALSE(program->done()) << program->error_class() << program->error_message();
        desktop.sched().kill(desktop.sched().tasks().back()->pid());
        finish(*program);
        EXPECT_EQ(program->state(), Program::State::KILLED);
        Tessarine::eval("$kept = nil");
        desktop.close();
        wait_for_the_apps_tasks();
        Tessarine::collect_garbage();
        EXPECT_TRUE(app.expired());
    }
}

// The same of the app's own task, killed inside each call that the desktop asks of it: the draw too, which goes on to
// the window once it has returned.
TEST_F(LiveTest, TheAppsTaskKilledInsideACallLetsGoOfTheApp) {
    for (const char* method : {"draw(canvas)", "tick", "key(event)", "resized(w, h)"}) {
        SCOPED_TRACE(method);
        Tessarine::eval("$spin = $read = nil");
        const std::weak_ptr<LiveApp> app =
            open(fmt::format("class Stuck < App\n  def {} = ($spin ? ($read = true; loop {{}}) : nil)\nend", method));
        const std::weak_ptr<Canvas> canvas = app.lock()->window()->shared_canvas();
        Tessarine::eval("$spin = true");
        desktop.window().invalidate();
        desktop.type("k");
        desktop.resize({300, 300});
        ASSERT_TRUE(desktop.advance_until([] { return Tessarine::eval("$read").inspect() == "true"; }));
        const auto task = std::ranges::find(Velmar::sched().tasks(), "app mine.rb", &Task::name);
        ASSERT_NE(task, Velmar::sched().tasks().end());
        desktop.sched().kill((*task)->pid());
        ASSERT_TRUE(desktop.advance_until([&] { return app.lock()->failed(); }));
        EXPECT_EQ(app.lock()->failure(), "Interrupt: the app's task was killed");
        desktop.close();
        wait_for_the_apps_tasks();
        Tessarine::collect_garbage();
        EXPECT_TRUE(app.expired());
    }
}

// A look at a window's layout has its app draw first what the window is due to show, straight on the canvas that the
// frames show, in the task of the program that looks: wherever that draw would pause, no frame shows the picture half
// drawn, nor does a kill there leave it so or hold the canvas.
TEST_F(LiveTest, ADrawThatALookAtTheLayoutBringsOnIsShownWhole) {
    using Pieces = std::array<Color, 3>;
    const Pieces before = {Theme::BLUE, Theme::BLUE, Theme::BLUE}, after = {Theme::GREEN, Theme::GREEN, Theme::GREEN};
    for (const bool kill : {false, true})
        for (int pause = 0; pause <= 3; ++pause) {
            SCOPED_TRACE(fmt::format("pause before piece {}{}", pause, kill ? ", killed there" : ""));
            Tessarine::eval("$spin = $read = nil");
            const auto app = open(R"(class Pieces < App
                def draw(c)
                  return c.clear(Theme::BLUE) unless $spin
                  $read = true
                  3.times { |k| sleep 0.02 if k == $spin; c.fill(k * 100, 0, 100, 100, Theme::GREEN) }
                  sleep 0.02 if $spin == 3
                end
            end)");
            const std::weak_ptr<Canvas> canvas = app->window()->shared_canvas();
            const auto shown = [&] {
                const Canvas& now = desktop.window().canvas();
                return Pieces{now.get(50, 50), now.get(150, 50), now.get(250, 50)};
            };
            ASSERT_EQ(shown(), before);
            Tessarine::eval(fmt::format("$spin = {}", pause));
            auto owner = Tessarine::ProgramOwner::make();
            app->opened_by(owner->mark()->share);
            const auto program = start("w = Velmar.wm.windows.last; w.invalidate; w.layout_faults", std::move(owner));
            for (bool over = false; !over; desktop.advance(1)) {
                over = program->done();
                const Pieces now = shown();
                ASSERT_TRUE(now == before || now == after) << fmt::format("{:x} {:x} {:x}", now[0], now[1], now[2]);
                if (kill && !over && Tessarine::eval("$read").inspect() == "true")
                    program->kill();
            }
            if (!kill) {
                EXPECT_EQ(shown(), after);
            }
            desktop.close();
            wait_for_the_apps_tasks();
            Tessarine::collect_garbage();
            EXPECT_TRUE(canvas.expired());
        }
}

// A program that docks a window has it take its new size and place at once: its app's resized() runs in between, and
// wherever that would pause, or be killed, no frame shows the window at its new size where it was.
TEST_F(LiveTest, AWindowThatAProgramDocksMovesWithItsNewSize) {
    const Rect place = Rect::at(0, 0, 400, 300);
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed in resized" : "resized returns");
        Tessarine::eval("$read = nil");
        const auto app = open("class Slow < App\n  def resized(w, h) = ($read = true; sleep 0.02)\nend");
        const Rect free = app->window()->frame();
        auto owner = Tessarine::ProgramOwner::make();
        app->opened_by(owner->mark()->share);
        const auto program = start("Velmar.wm.windows.last.dock(0, 0, 400, 300)", std::move(owner));
        for (bool over = false; !over; desktop.advance(1)) {
            over = program->done();
            const Window& window = desktop.window();
            ASSERT_TRUE(window.frame() == free || (window.frame() == place && window.docked()));
            if (kill && !over && Tessarine::eval("$read").inspect() == "true")
                program->kill();
        }
        desktop.close();
    }
}

// The desktop's calls of an app run in a task of the app's program, where the alarm preempts them: a frame comes back
// while the call holds on, the events that come meanwhile wait in their order, and the closing of the window leaves
// the call, whose ensure clauses run, before closed() runs and the task ends.
TEST_F(LiveTest, AnAppsWindowCallsHoldUpNoFrame) {
    for (const char* hold : {"loop {}", "sleep"}) {
        SCOPED_TRACE(hold);
        Tessarine::eval("$done = $kept = nil; $read = []");
        // Nothing but its window and its task holds the app.
        open(fmt::format(R"(class Held < App
            def tick
              return if $done
              $done = true
              begin; {}; ensure; $read << :left; end
            end
            def key(event) = $read << event.name
            def closed = $read << :closed
        end)",
                         hold));
        desktop.advance(2 * HogWatch::PATIENCE);
        desktop.type("ab");
        EXPECT_EQ(Tessarine::eval("$read").inspect(), "[]");
        EXPECT_EQ(std::ranges::count(Velmar::sched().tasks(), "app mine.rb", &Task::name), 1);
        desktop.close();
        wait_for_the_apps_tasks();
        EXPECT_EQ(Tessarine::eval("$read").inspect(), "[:left, :closed]");
        EXPECT_FALSE(desktop.machine().logged("live app mine.rb"));
    }
}

// The title that the desktop asks for again now and then is a call of the app's like the others: one that holds on is
// left as the window closes, and then closed() runs, after which the app's task asks nothing more, though the closing
// comes when the title is due again, as it is for a window that was minimized.
TEST_F(LiveTest, ClosingTheWindowLeavesATitleThatHoldsOn) {
    for (const char* hold : {"loop {}", "sleep", "loop { begin; loop {}; rescue Interrupt; end }"}) {
        SCOPED_TRACE(hold);
        Tessarine::eval("$spin = nil; $read = []");
        const auto app = open(fmt::format(R"(class Held < App
            def title
              return "Held" unless $spin
              $read << :asked
              begin; {}; ensure; $read << :left; end
            end
            def closed = $read << :closed
        end)",
                                          hold));
        Tessarine::eval("$spin = true");
        ASSERT_TRUE(desktop.advance_until([] { return Tessarine::eval("$read").inspect() == "[:asked]"; }));
        const std::shared_ptr<Window> window = app->window();
        desktop.wm().minimize(window);
        desktop.advance(LiveApp::TITLE_TICKS + HogWatch::PATIENCE);
        desktop.wm().close(window);
        desktop.frame();
        wait_for_the_apps_tasks();
        EXPECT_EQ(Tessarine::eval("$read").inspect(), "[:asked, :left, :closed]");
        EXPECT_FALSE(desktop.machine().logged("live app mine.rb"));
    }
}

// What the window opens with is asked in the task that builds the app, as its initialize runs there: one that holds on
// holds up no frame, and the window opens with what it answers once it has.
TEST_F(LiveTest, WhatAnAppsWindowOpensWithIsAskedInItsBuild) {
    const std::pair<const char*, const char*> answers[] = {
        {"title", "'Slow'"}, {"icon_glyph", "'S'"}, {"icon_color", "0x123456"}, {"initial_size", "[300, 200]"}};
    for (const auto& [method, answer] : answers)
        for (const char* hold : {"nil until $done", "sleep 0.01 until $done"}) {
            SCOPED_TRACE(fmt::format("{}: {}", method, hold));
            Tessarine::eval("$done = nil; $read = []");
            const auto build = std::make_shared<LiveBuild>(
                "slow.rb",
                fmt::format(
                    "class Slow < App\n  def title = 'Slow'\n  def icon_glyph = 'S'\n  def icon_color = 0x123456\n"
                    "  def initial_size = [300, 200]\n  def {} = ($read << :asked; {}; {})\nend",
                    method, hold, answer),
                std::weak_ptr<OutputSink>());
            build->start();
            ASSERT_TRUE(desktop.advance_until([] { return Tessarine::eval("$read").inspect() == "[:asked]"; }));
            const int64_t frames = desktop.frames();
            desktop.advance(2 * HogWatch::PATIENCE);
            EXPECT_GE(desktop.frames(), frames + 2 * HogWatch::PATIENCE);
            EXPECT_FALSE(build->done());
            Tessarine::eval("$done = true");
            ASSERT_TRUE(desktop.advance_until([&] { return build->done(); }));
            ASSERT_EQ(build->state(), Program::State::FINISHED) << build->error_message();
            const auto app = build->app();
            EXPECT_EQ(Tessarine::eval("$read").inspect(), "[:asked]");
            EXPECT_EQ(std::tuple(app->title(), app->icon_glyph(), app->icon_color(), app->initial_size()),
                      std::tuple("Slow", "S", 0xFF123456, Size{300, 200}));
        }
}

// A stop that comes once the call it was meant for has returned, as the app's task waits for the next, ends nothing:
// the app ticks on, and neither it nor its task has failed.
TEST_F(LiveTest, AStopThatOutlastsItsCallEndsNoAppsTask) {
    const auto ticked = [] { return std::stoll(Tessarine::eval("$ticked").inspect()); };
    Tessarine::eval("$ticked = 0");
    const auto app = open("class Ticks < App\n  def tick = $ticked += 1\nend");
    ASSERT_TRUE(desktop.advance_until([&] { return ticked() > 0; }));
    const auto task = std::ranges::find(Velmar::sched().tasks(), "app mine.rb", &Task::name);
    ASSERT_NE(task, Velmar::sched().tasks().end());
    Velmar::sched().stop((*task)->pid(), Tessarine::STOPPED);
    const int64_t before = ticked();
    EXPECT_TRUE(desktop.advance_until([&] { return ticked() > before + 2; }));
    EXPECT_EQ(app->failure(), "");
    EXPECT_FALSE(desktop.machine().logged("task app mine.rb"));
}

// No frame comes while a program closes a window, so Ctrl+C is read ahead for a closed() that never returns. It stops
// that, and the window closes.
TEST_F(LiveTest, CtrlCStopsAClosedThatLoopsWhileAProgramClosesTheWindow) {
    const auto app = open("class Stuck < App\n  def closed = loop {}\nend");
    const std::weak_ptr<Window> window = app->window();
    const Ticks pressed = desktop.machine().ticks + 2 * HogWatch::PATIENCE;
    desktop.wm().hooks().poll_devices = [&machine = desktop.machine(), pressed, pressed_yet = false](Keyboard& keyboard,
                                                                                                     Mouse&) mutable {
        constexpr uint8_t C = 0x2E, RELEASED = 0x80;
        if (machine.ticks >= pressed && !std::exchange(pressed_yet, true))
            for (const uint8_t code : {Scancode::CTRL, C, uint8_t(C | RELEASED), uint8_t(Scancode::CTRL | RELEASED)})
                keyboard.feed(code);
    };
    EXPECT_EQ(desktop.frames_inside_program([&] { desktop.wm().close(window.lock()); }), 0);
    EXPECT_EQ(app->failure(), "Interrupt: stopped with Ctrl+C");
    desktop.frame();
    EXPECT_TRUE(window.expired());
}

TEST_F(LiveTest, InstalledAppsFollowTheirList) {
    FileStore& files = desktop.files();
    files.write("paint.rb", "class Twin < App\ndef title = 'Paint — mine'\nend");
    files.write("fails.rb", "class Fails < App\ndef initialize = raise('no')\nend");
    files.write("bare.rb", "raise Exception\ndef draw(c, t) end");
    files.write("self.rb", "Velmar.launch('self.rb')\ndef draw(c, t) end");
    const std::pair<const char*, const char*> cases[] = {
        {"", ": no such file"},
        {"scribble.rb", "Installed scribble.rb: it is in the start menu and on the desktop"},
        {"scribble.rb", "scribble.rb is installed already"},
        {"fails.rb", "fails.rb fails: RuntimeError: no"},
        {"bare.rb", "bare.rb is not a live app: it needs a class derived from App, or def draw(canvas, time)"},
    };
    for (const auto& [file, answer] : cases)
        EXPECT_EQ(install(desktop, file), answer);
    for (const char* file : {"orbits.rb", "paint.rb", "self.rb"})
        install(desktop, file);
    wait_for_the_list();
    EXPECT_EQ(Velmar::app_names(), (Names{"Paint", "Scribble", "orbits.rb", "Paint (paint.rb)", "self.rb"}));

    for (const char* name : {"Scribble", "orbits.rb"}) {
        const auto app = launch_installed(name);
        ASSERT_TRUE(app) << name;
        desktop.drag({10, 10}, {40, 40});
        desktop.type(" c");
        desktop.advance(LiveApp::TITLE_TICKS);
        EXPECT_EQ(app->failure(), "") << name;
    }

    files.remove("orbits.rb");
    EXPECT_EQ(InstalledApps::uninstall("self.rb"), "Removed self.rb from the start menu; the file stays");
    EXPECT_EQ(InstalledApps::uninstall("self.rb"), "self.rb is not installed");
    EXPECT_EQ(files.read(InstalledApps::LIST_FILE), "scribble.rb\npaint.rb");
    wait_for_the_list();
    EXPECT_EQ(Velmar::app_names(), (Names{"Paint", "Scribble", "Paint (paint.rb)"}));
}

TEST_F(LiveTest, AnInstalledFileIsBuiltOncePerRefreshAndThatAppGivesItsIcon) {
    desktop.files().write(
        "counted.rb",
        "$builds = $builds.to_i + 1\nclass Counted < App\ndef title = 'Counted'\ndef icon_glyph = 'C'\nend");
    const auto builds = [] { return Tessarine::eval("$builds").inspect(); };
    install(desktop, "counted.rb");
    wait_for_the_list();
    EXPECT_EQ(builds(), "1");
    EXPECT_EQ(Velmar::sample("Counted")->icon_glyph(), "C");
    InstalledApps::refresh();
    wait_for_the_list();
    EXPECT_EQ(Velmar::sample("Counted")->icon_glyph(), "C");
    EXPECT_EQ(builds(), "2");
    launch_installed("Counted");
    EXPECT_EQ(builds(), "3");
}

} // namespace

// An app that a program launches is a program of its own, which outlives its launcher: it reads what the launcher made
// of the globals while the launcher runs, and finds those globals never assigned once it has ended.
TEST_F(LiveTest, AnAppReadsTheGlobalsOfItsLauncherWhileTheLauncherRuns) {
    desktop.files().write("reader.rb", "class Reader < App\ndef title = 'Reader'\n"
                                       "def open_file(name) = ($read = [defined?($handed), $handed])\nend");
    ASSERT_EQ(install(desktop, "reader.rb").substr(0, 9), "Installed");
    const auto launcher = start("$handed = :mine; $app = Velmar.launch('Reader'); sleep 0.01 until $done");
    ASSERT_TRUE(desktop.advance_until([] { return Tessarine::eval("$app").inspect() != "nil"; }));
    // As the user opens a file in it.
    // The app answers in its own task.
    const auto read = [&] {
        Tessarine::eval("$read = nil; $app.open_file('x')");
        EXPECT_TRUE(desktop.advance_until([] { return Tessarine::eval("$read").inspect() != "nil"; }));
        return Tessarine::eval("$read").inspect();
    };
    EXPECT_EQ(read(), "[\"global-variable\", :mine]");
    Tessarine::eval("$done = true");
    finish(*launcher);
    EXPECT_EQ(read(), "[nil, nil]");
    EXPECT_EQ(desktop.wm().windows().size(), 1u) << "the app outlives its launcher";
    Tessarine::eval("$app = $read = $done = nil");
}

namespace {

// A program's hook that spins in the making of one class while a flag is up, and the apps it is tried on.
constexpr const char* SPINNING_INHERITED =
    "Class.prepend(Module.new { define_method(:inherited) { |k| loop {} if $spin && k.name == 'Live::Spun'; super(k) "
    "} })";

} // namespace

// The desktop's opening of an installed app, a program's Velmar.launch and the list's refresh run the file's code in
// tasks: with a class's making spinning, the desktop goes on framing, another app opens meanwhile, Ctrl+C stops the
// spin and says so, and a killed build leaves nothing that holds up the next one of the same app.
TEST_F(LiveTest, AnInstalledAppIsBuiltInATaskThatThePreemptionAndCtrlCReach) {
    desktop.files().write("spun.rb", "class Spun < App\ndef title = 'Spun'\nend");
    desktop.files().write("plain.rb", "class Plain < App\ndef title = 'Plain'\nend");
    for (const char* file : {"spun.rb", "plain.rb"})
        ASSERT_EQ(install(desktop, file).substr(0, 9), "Installed") << file;
    Tessarine::eval(SPINNING_INHERITED);
    Tessarine::eval("$spin = true");
    const auto windows = [&] { return desktop.wm().windows().size(); };

    EXPECT_EQ(Velmar::launch("Spun"), nullptr);
    desktop.advance(20);
    EXPECT_EQ(windows(), 0u);
    EXPECT_EQ(launch_installed("Plain")->title(), "Plain");
    EXPECT_TRUE(desktop.wm().hooks().interrupt());
    ASSERT_TRUE(desktop.advance_until([&] { return desktop.wm().notices().size() > 0; }));
    EXPECT_TRUE(
        desktop.advance_until([&] { return desktop.wm().notices().back() == "Spun: Interrupt: stopped with Ctrl+C"; }));
    EXPECT_EQ(windows(), 1u);

    // A program's launch spins in the program's own task, which a kill drops.
    const auto program = start("Velmar.launch('Spun')");
    desktop.advance(20);
    ASSERT_FALSE(program->done());
    program->kill();
    finish(*program);
    EXPECT_EQ(program->state(), Program::State::KILLED);
    Tessarine::eval("$spin = false");
    EXPECT_EQ(launch_installed("Spun")->title(), "Spun");
    const auto again = start("Velmar.launch('Spun').title");
    finish(*again);
    EXPECT_EQ(again->value(), "\"Spun\"");
    Tessarine::eval("$spin = true");

    // The list's refresh builds in a task too, and the desktop's Ctrl+C stops it there.
    InstalledApps::refresh();
    desktop.advance(20);
    EXPECT_TRUE(InstalledApps::refreshing());
    EXPECT_TRUE(desktop.wm().hooks().interrupt());
    EXPECT_TRUE(desktop.advance_until([] { return !InstalledApps::refreshing(); }));
    EXPECT_EQ(Velmar::app_names().back(), "Plain");
    EXPECT_EQ(Velmar::app_names().end()[-2], "Paint");
}

// A file whose build spins holds back no other's listing: the others are listed once the list is slow, the user is told
// which file is being built and how to stop it, and a stopped build leaves its file out until the list is built again.
TEST_F(LiveTest, AnInstalledFileThatSpinsInItsBuildHoldsBackNoOther) {
    FileStore& files = desktop.files();
    files.write("spun.rb", "class Spun < App\ndef initialize = (loop {} if $spin; super)\ndef title = 'Spun'\nend");
    files.write("plain.rb", "class Plain < App\ndef title = 'Plain'\nend");
    files.write(std::string(InstalledApps::LIST_FILE), "spun.rb\nplain.rb");
    const auto listed = [](const char* name) { return std::ranges::count(Velmar::app_names(), name) > 0; };
    Tessarine::eval("$spin = true");
    InstalledApps::refresh();

    ASSERT_TRUE(desktop.advance_until([&] { return listed("Plain"); }));
    EXPECT_FALSE(listed("Spun"));
    EXPECT_TRUE(InstalledApps::refreshing());
    EXPECT_EQ(desktop.last_notice(), "Building spun.rb for the start menu…  Ctrl+C stops it");
    EXPECT_TRUE(desktop.wm().hooks().interrupt());
    wait_for_the_list();
    EXPECT_TRUE(listed("Plain"));
    EXPECT_FALSE(listed("Spun"));

    Tessarine::eval("$spin = false");
    InstalledApps::refresh();
    wait_for_the_list();
    EXPECT_EQ(Velmar::app_names().end()[-2], "Spun");
    EXPECT_EQ(Velmar::app_names().back(), "Plain");
}
