#include <map>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "apps/terminal/irb_prompt.h"
#include "apps/terminal/terminal.h"
#include "lib/base/text.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/live_code.h"
#include "lib/ruby/tessarine.h"
#include "lib/storage/file_store.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/disk/memory_disk.h"
#include "tests/support/machine/real_alarms.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::Contains, testing::ElementsAre, testing::HasSubstr, testing::IsEmpty, testing::StartsWith;
using Lines = std::vector<std::string>;

class TerminalTest : public testing::Test {
protected:
    TerminalTest() {
        share_globals({"$added", "$beside", "$kept_names", "$slow", "$spin", "$spin_for", "$spinning", "$ticks"});
        Bindings::install();
        desktop.resize({1200, 440});
    }

    const TerminalScreen& screen() const { return terminal->shell().screen(); }
    Color last_color() const { return screen().lines()[screen().lines().size() - 1].color; }
    const std::string& input() const { return terminal->input().text(); }

    Lines rows(int first = 0) const {
        Lines texts;
        for (int row = first; row < screen().lines().size(); ++row)
            texts.push_back(screen().lines()[row].text);
        return texts;
    }

    void start(const std::string& line) {
        desktop.press("ctrl+l");
        desktop.type(line + "\n");
    }

    // What the line has printed below its echo.
    Lines finish() {
        EXPECT_TRUE(desktop.advance_until([&] { return !terminal->shell().running(); }));
        return rows(1);
    }

    Lines enter(const std::string& line) {
        start(line);
        return finish();
    }

    void remove_all_files() {
        for (const std::string& name : desktop.files().names())
            desktop.files().remove(name);
    }

    Pid newest_task() { return desktop.sched().tasks().back()->pid(); }

    TestDesktop desktop{{.apps = {Apps::entry<Terminal>("Terminal"), Apps::entry<App>("Color Cube")}}};
    std::shared_ptr<Terminal> terminal = desktop.open<Terminal>();
};

TEST(TerminalScreen, WrapsScrollsAndForgets) {
    TerminalScreen screen;
    screen.resize({10, 3});
    screen.write("ab");
    screen.puts_line("");
    screen.write("c\n");
    screen.puts_line("\t123456789\n");
    ASSERT_EQ(screen.lines().size(), 5);
    EXPECT_EQ(screen.lines()[2].text, "  12345678");
    EXPECT_EQ(screen.first_row(), 3);

    screen.scroll_by(99);
    EXPECT_EQ(screen.first_row(), 0);
    EXPECT_FALSE(screen.prompt_shown());
    screen.write(std::string(4'000'000, 'x'));
    EXPECT_EQ(screen.lines().size(), TerminalScreen::LINE_LIMIT);
    EXPECT_TRUE(screen.prompt_shown());
}

TEST_F(TerminalTest, RunsCommands) {
    remove_all_files();
    const std::pair<std::string, Lines> session[] = {
        {"   ", {}},
        {" echo  a   b ", {"a b"}},
        {"LS", {"LS: command not found"}},
        {"write a é   one", {}},
        {"write empty", {}},
        {"cp a b", {}},
        {"mv b c", {}},
        {"mv c c", {}},
        {"ls", {"      6  a", "      6  c", "      0  empty"}},
        {"rm a", {}},
        {"cat c", {"é one"}},
        {"cat empty", {}},
        {"grep ^.\\s(on|two)e$", {"c: é one"}},
        {"cat", {"ArgumentError: which file? (ls lists them)"}},
        {"cp a", {"ArgumentError: which file? (ls lists them)"}},
        {"mv a c", {"ArgumentError: no file called a"}},
        {"fib 10", {"55"}},
        {"fib -5", {"-5"}},
        {"fib x", {"0"}},
        {"fib 99999999999999999999", {"RangeError: fib goes up to 92, the last that fits in 64 bits"}},
        {"raise", {"ArgumentError: raised in ring 0"}},
    };
    for (const auto& [line, output] : session)
        EXPECT_EQ(enter(line), output) << line;
    EXPECT_THAT(enter("help"), Contains("  cp FROM TO       copy a file"));
}

// A name that the disk cannot keep would take the file off the disk for good.
TEST_F(TerminalTest, MoveRefusesANameThatTheDiskCannotKeep) {
    const auto disk = std::make_shared<MemoryDisk>();
    FileStore store{VelmarFS(disk)};
    const auto use = [&](FileStore& files) {
        Velmar::install(
            {.wm = &desktop.wm(), .sched = &desktop.sched(), .files = &files, .wallpapers = &Velmar::wallpapers()});
    };
    use(store);
    store.write("a", "text");
    store.flush();
    const std::string longest(48, 'n');
    EXPECT_THAT(
        enter("mv a " + longest + "x"),
        ElementsAre("ArgumentError: the disk cannot keep that name: it takes 1 to 48 bytes, none of them zero"));
    EXPECT_EQ(store.read("a"), "text");
    EXPECT_FALSE(store.unsaved());
    EXPECT_THAT(enter("mv a " + longest), IsEmpty());
    store.flush();
    const FileStore rebooted{VelmarFS(disk)};
    EXPECT_EQ(rebooted.read(longest), "text");
    EXPECT_FALSE(rebooted.exist("a"));
    use(desktop.files());
}

TEST_F(TerminalTest, GrepSurvivesBadPatternsAndBadBytes) {
    remove_all_files();
    desktop.files().write("raw", "a\xFF\r\nb\n\na");
    EXPECT_THAT(enter("grep a"), ElementsAre("raw: a\xFF", "raw: a"));
    EXPECT_THAT(enter("grep ("), ElementsAre(StartsWith("RegexpError: ")));
    EXPECT_EQ(last_color(), Theme::YELLOW);
}

// A program may type into a terminal. The command that it enters runs to its end before any frame, as one that the
// user enters does, however long its Ruby takes.
TEST_F(TerminalTest, ACommandThatAProgramEntersRunsToItsEnd) {
    remove_all_files();
    desktop.files().write("f", "one\ntwo");
    const RealAlarms alarms;
    Tessarine::eval("Regexp.prepend(Module.new { def match?(*) = ($slow && sleep(0.05); super) }); $slow = true");
    const auto type = [&] {
        for (const char character : std::string("grep o\n"))
            terminal->key(KeyEvent::typing(character));
    };
    EXPECT_EQ(desktop.frames_inside_program(type), 0);
    Tessarine::eval("$slow = nil");
    EXPECT_THAT(rows(3), ElementsAre("ruby> grep o", "f: one", "f: two"));
}

// What a program types into a Terminal that it launched is logged as the system's words about the program: the lines
// count in the program's part of those kept, and leave the system's own part its floor.
TEST_F(TerminalTest, LinesThatALauncherTypesCountInItsPartOfTheLog) {
    const ProgramMark::Held launcher = ProgramMark::make();
    terminal->opened_by(launcher->share);
    for (int line = 0; line < 200; ++line)
        Serial::log(fmt::format("system {}", line));
    for (int line = 0; line < 150; ++line)
        for (const char character : fmt::format("echo {}\n", line))
            terminal->key(KeyEvent::typing(character));
    const auto kept = [](std::string_view start) {
        return std::ranges::count_if(Serial::lines(), [&](const std::string& line) { return line.starts_with(start); });
    };
    EXPECT_EQ(kept("system "), 100);
    EXPECT_EQ(kept("shell: echo "), 100);
    EXPECT_EQ(Serial::lines().back(), "shell: echo 149");
}

TEST_F(TerminalTest, BrowsesTheHistoryAndKeepsTheDraft) {
    desktop.type("ls\nls\n \ndate\nca");
    const std::pair<const char*, const char*> steps[] = {{"down", "ca"}, {"up", "date"},   {"up", "ls"},
                                                         {"up", "ls"},   {"down", "date"}, {"down", "ca"}};
    for (const auto& [key, shown] : steps) {
        desktop.press(key);
        EXPECT_EQ(input(), shown);
    }
    desktop.press("ctrl+c");
    EXPECT_EQ(rows().back(), "ruby> ca^C");
    EXPECT_THAT(enter("history"), ElementsAre("   1  ls", "   2  date", "   3  history"));
}

TEST_F(TerminalTest, CompletesCommandsFilesAndApps) {
    remove_all_files();
    for (const char* name : {"naïve", "naíf", "ps"})
        desktop.files().write(name, "");
    struct Case {
        std::string typed, input;
        Lines printed;
    };
    const auto check = [&](std::initializer_list<Case> cases) {
        for (const auto& [typed, completed, printed] : cases) {
            desktop.press("ctrl+l");
            desktop.type(typed);
            EXPECT_EQ(input(), completed);
            EXPECT_EQ(rows(), printed) << typed;
            desktop.press("esc");
        }
    };
    check({{"he\t", "help "},
           {"l\t\t", "ls", {"ls  lspci"}},
           {"cp ps n\t", "cp ps na"},
           {"open Col\t", "open Color Cube "},
           {"echo n\t", "echo n"},
           {" he\t", " he"}});
    enter("irb");
    check({{"1 + fi\t", "1 + files"}, {"p\t", "p", {"pause  ps  ps  puts"}}});
}

TEST_F(TerminalTest, PastesOneLineAndOnlyWhatFits) {
    Clipboard::set_text(std::string(300, 'x') + "\nrm a");
    desktop.press("ctrl+v");
    EXPECT_EQ(input().size(), 300u);
    desktop.press("ctrl+v");
    EXPECT_EQ(input().size(), 400u);
    // The line has scrolled, and the cursor stands in the last column.
    EXPECT_EQ(desktop.pixel({12 + (screen().columns() - 1) * UI::mono_w(), 8 + count_of(rows()) * 18 + 2}),
              Theme::TEXT);
}

// Each row in view and the prompt's row are told as drawn, so that the layout check measures them: a row printed at
// the window's width fits it, an older row is cut by the edge of a window made narrower since, and a long input line
// shows the part of it that holds the cursor.
TEST_F(TerminalTest, TellsItsRowsAndThePromptAsDrawn) {
    const auto told = [&] {
        std::map<std::string, App::LayoutBox> boxes;
        for (const auto& box : terminal->layout_boxes())
            boxes[box.name] = box;
        return boxes;
    };
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {800, 140}, {240, 560}}) {
        desktop.resize(size);
        enter("echo " + std::string(60, 'o'));
        desktop.type(std::string(200, 'x'));
        EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size;
        auto boxes = told();
        const int last = screen().lines().size() - 1;
        EXPECT_EQ(boxes[fmt::format("row {}", last)].text, screen().lines()[last].text) << size;
        EXPECT_EQ(boxes["prompt"].text, "") << size;
        EXPECT_EQ(boxes["input"].text, std::string(screen().columns() - 1, 'x')) << size;
        desktop.press("ctrl+u");
    }
    desktop.resize({1200, 440});
    enter("echo " + std::string(140, 'o'));
    desktop.resize({Window::MIN_W, 440});
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    const App::LayoutBox wide = told()[fmt::format("row {}", screen().lines().size() - 1)];
    EXPECT_EQ(wide.text, std::string(140, 'o'));
    EXPECT_EQ(wide.cut, App::LayoutBox::Cut::CLIPPED);
    EXPECT_EQ(told()["prompt"].text, terminal->shell().prompt());
}

// Rows wrapped at a wider window are cut before the scroll bar, not drawn under it.
TEST_F(TerminalTest, KeepsItsRowsClearOfTheScrollBar) {
    desktop.resize({1200, 440});
    enter("echo " + std::string(140, 'o'));
    for (int line = 0; line < 12; ++line) {
        desktop.type("echo " + std::string(140, 'o') + "\n");
        finish();
    }
    const Size narrow{Window::MIN_W, 300};
    desktop.resize(narrow);
    const Rect bar_column = Rect::between(narrow.width - 10, 0, narrow.width, narrow.height);
    EXPECT_EQ(count_pixels(desktop.canvas(), bar_column, Theme::TEXT), 0);
    EXPECT_GT(count_pixels(desktop.canvas(), Rect::of(narrow), Theme::TEXT), 0);
    for (const auto& box : terminal->layout_boxes())
        if (box.kind == App::LayoutBox::Kind::TEXT) {
            EXPECT_LE(box.rect.right(), bar_column.left()) << box.name;
        }
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
}

TEST_F(TerminalTest, BlinksWithoutLeavingTraces) {
    enter("help");
    const Canvas bright = desktop.canvas();
    desktop.skip(CursorBlink::BLINK_TICKS);
    EXPECT_NE(first_difference(bright, desktop.canvas()), "");
    desktop.skip(CursorBlink::BLINK_TICKS);
    EXPECT_EQ(first_difference(bright, desktop.canvas()), "");
}

TEST_F(TerminalTest, ShowsHowAProgramEnded) {
    desktop.files().write("p", "puts 'hi'\n6 * 7");
    EXPECT_THAT(enter("run p"), ElementsAre("hi", "=> 42", StartsWith("ran p in ")));
    desktop.files().write("p", "raise IOError, 'no'");
    EXPECT_THAT(enter("run p"), ElementsAre("IOError: no"));

    desktop.files().write("p", "sleep");
    start("run p");
    desktop.type("echo dropped\nkept");
    desktop.press("ctrl+c");
    EXPECT_THAT(finish(), ElementsAre("^C  Interrupt: stopped with Ctrl+C"));
    EXPECT_EQ(input(), "kept");

    desktop.press("ctrl+u");
    start("run p");
    desktop.type("echo waited\n");
    desktop.sched().kill(newest_task());
    EXPECT_THAT(finish(), ElementsAre("p: killed", "ruby> echo waited", "waited"));
}

// Ruby's __FILE__, its backtraces and its syntax errors name the file that `run` ran.
TEST_F(TerminalTest, RunsAFileUnderItsName) {
    desktop.files().write("f.rb", "def m = caller_locations(0, 1)[0]\n[__FILE__, m.path, m.lineno, __method__]");
    EXPECT_THAT(enter("run f.rb"), ElementsAre(R"(=> ["f.rb", "f.rb", 1, nil])", StartsWith("ran f.rb in ")));
    desktop.files().write("f.rb", "1\nraise 'here'");
    EXPECT_THAT(enter("run f.rb"), ElementsAre("RuntimeError: here"));
    desktop.files().write("f.rb", "begin\n  raise 'here'\nrescue => e\n  e.backtrace[0]\nend");
    EXPECT_THAT(enter("run f.rb"), ElementsAre(R"(=> "f.rb:2:in `<main>'")", StartsWith("ran f.rb in ")));
    desktop.files().write("f.rb", "1 +* 2");
    EXPECT_THAT(enter("run f.rb").front(), StartsWith("SyntaxError: f.rb:1: "));
}

TEST_F(TerminalTest, OpensALiveAppOrSaysWhyNot) {
    desktop.files().write("a.rb", "class A < App\n  def initialize = raise('no')\nend");
    EXPECT_THAT(enter("run a.rb"), ElementsAre(StartsWith("a.rb, line 2: ")));
    desktop.files().write("a.rb", "class A < App\n  def )");
    EXPECT_THAT(enter("run a.rb").front(), StartsWith("SyntaxError: "));
    desktop.files().write("a.rb", "class A < App\n  def title = 'Mine'\nend");
    EXPECT_THAT(enter("run a.rb"), ElementsAre("opened Mine in a window"));
    EXPECT_EQ(desktop.window().app()->title(), "Mine");
}

// What a program may put where the making of a live app's classes and of its object calls it, each spinning for
// $spin_for seconds of the host's clock once that is set, and noting how often the ticker beside it ran meanwhile.
const char* const BUILD_HOOKS[] = {
    "Class.prepend(Module.new { def inherited(k) = ($spin_for ? $spin.() : nil; super) })",
    "Module.prepend(Module.new { def method_added(m) = ($spin_for ? $spin.() : nil; super) })",
    "Object.prepend(Module.new { def initialize(*) = (Live::A === self && $spin_for ? $spin.() : nil; super) })",
};

// The file's classes are made in a task of its own, which the alarm preempts and Ctrl+C stops, whatever a program
// made of what making them calls: the desktop and the tasks beside it go on meanwhile.
TEST_F(TerminalTest, ALiveAppIsBuiltInATaskThatIsPreemptedAndStopped) {
    LiveCode::load_prelude();
    desktop.files().write("a.rb", "class A < App\n  def title = 'Mine'\nend");
    const RealAlarms alarms;
    Tessarine::eval(
        "$ticks = 0; $spin = -> { clock = Process::CLOCK_MONOTONIC; started = Process.clock_gettime(clock); "
        "$spinning = $ticks; loop { break if Process.clock_gettime(clock) > started + $spin_for }; "
        "$beside = $ticks - $spinning; $spinning = nil }");
    const Pid ticker =
        desktop.sched().run_interpreted("ticker", [] { Tessarine::eval("loop { $ticks += 1; Fiber.yield }"); }, {});
    for (const char* hook : BUILD_HOOKS) {
        SCOPED_TRACE(hook);
        Tessarine::eval(fmt::format("{}; $beside = 0; $spin_for = 0.3", hook));
        EXPECT_THAT(enter("run a.rb"), ElementsAre("opened Mine in a window"));
        EXPECT_GT(Tessarine::eval("$beside").as<int>(), 0);
        desktop.close();
        Tessarine::eval("$spin_for = 3");
        start("run a.rb");
        const auto ticker_ran = [] {
            return Tessarine::eval("!!$spinning && $ticks > $spinning + 20").inspect() == "true";
        };
        EXPECT_TRUE(desktop.advance_until(ticker_ran));
        desktop.press("ctrl+c");
        EXPECT_THAT(finish(), ElementsAre("^C  Interrupt: stopped with Ctrl+C"));
        Tessarine::eval("$spin_for = nil");
    }
    // A build killed half-way holds up no later build.
    Tessarine::eval("$spin_for = 3");
    start("run a.rb");
    EXPECT_TRUE(desktop.advance_until([] { return Tessarine::eval("!!$spinning").inspect() == "true"; }));
    desktop.sched().kill(newest_task());
    EXPECT_THAT(finish(), ElementsAre("a.rb: killed"));
    Tessarine::eval("$spin_for = nil");
    EXPECT_THAT(enter("run a.rb"), ElementsAre("opened Mine in a window"));
    desktop.sched().kill(ticker);
}

TEST_F(TerminalTest, KeepsAnIrbSession) {
    enter("irb");
    EXPECT_EQ(terminal->title(), "Terminal — irb");
    EXPECT_THAT(enter("x = [1,"), IsEmpty());
    EXPECT_EQ(terminal->shell().prompt(), "ts* ");
    EXPECT_THAT(enter("2]"), ElementsAre("=> [1, 2]"));
    EXPECT_EQ(last_color(), Theme::GREEN);
    EXPECT_THAT(enter("1 / 0"), ElementsAre("divided by 0 (ZeroDivisionError)"));
    EXPECT_EQ(last_color(), Theme::YELLOW);

    start("pause 1000");
    desktop.press("ctrl+c");
    EXPECT_THAT(finish(), ElementsAre("^C  Interrupt: stopped with Ctrl+C"));
    EXPECT_THAT(enter("x"), ElementsAre("=> [1, 2]"));

    start("sleep");
    desktop.sched().kill(newest_task());
    EXPECT_THAT(finish(), ElementsAre(StartsWith("The line was killed.")));
    EXPECT_THAT(enter("[defined?(x), notify('hi')]"), ElementsAre("=> [nil, nil]"));
    EXPECT_EQ(desktop.last_notice(), "hi");

    EXPECT_THAT(enter("exit"), IsEmpty());
    EXPECT_EQ(terminal->shell().prompt(), "ruby> ");
}

// A program that replaces what the prompt's helpers reach, or hooks the defining or including of methods, changes no
// prompt: the helpers were made at boot, with what they reach bound then, and a prompt's opening calls no hook.
TEST_F(TerminalTest, ThePromptsHelpersAreBoundAtBoot) {
    IrbPrompt::define_helpers();
    Tessarine::eval("$kept_names = %i[Velmar Port Fiber].to_h { [_1, Object.const_get(_1)] }; $VERBOSE = nil; "
                    "$kept_names.each_key { Object.send(:remove_const, _1); Object.const_set(_1, Module.new) }; "
                    "Module.prepend(Module.new { %i[method_added included append_features].each { |hook| "
                    "define_method(hook) { |m| $added = hook; super(m) } } })");
    enter("irb");
    EXPECT_EQ(enter("[pause(0.01), ps.class, notify('hi'), spawn { }.class, $added]").back(),
              "=> [nil, Integer, nil, Integer, nil]");
    EXPECT_EQ(desktop.last_notice(), "hi");
    Tessarine::eval("$kept_names.each { |name, kept| Object.send(:remove_const, name); Object.const_set(name, kept) }");
}

TEST_F(TerminalTest, PrintsWhatEscapesTheSessionAndGoesOn) {
    enter("irb");
    enter("class Rude < StandardError; def message = raise(IOError, 'escaped'); end");
    EXPECT_THAT(enter("raise Rude"), ElementsAre(HasSubstr("escaped")));
    EXPECT_THAT(enter("1"), ElementsAre("=> 1"));
}

// What a command spawned outlives the window, and says what it has to say in the log. The prompt's session ends with
// the window, as a process that its terminal killed: its line, whatever it rescues, and the tasks that its lines
// adopted end at once, their ensure clauses unrun.
TEST_F(TerminalTest, TasksOutliveTheWindowButThePromptsSession) {
    const size_t system_tasks = desktop.sched().tasks().size();
    enter("spawn");
    enter("irb");
    enter("spawn('late') { pause 0.2; raise 'gone' }");
    start("begin; loop { begin; sleep; rescue Interrupt; end }; ensure; puts 'still ' + 'here'; end");
    const std::weak_ptr<Terminal> watcher = std::exchange(terminal, nullptr);
    desktop.close();
    EXPECT_TRUE(desktop.advance_until([&] { return desktop.sched().tasks().size() == system_tasks; }));
    EXPECT_TRUE(watcher.expired());
    EXPECT_TRUE(desktop.machine().logged("[primes] the 2000th prime is 17389"));
    EXPECT_FALSE(desktop.machine().logged("still here"));
    EXPECT_FALSE(desktop.machine().logged("[late]"));
}

// Closing the window that a program runs in ends it as its terminal's hang-up ends a process, whatever it rescues and
// however many stops it rescued before: its ensure clauses run, and then its end, which sees the hang-up, and the
// finalizers of its end.
TEST_F(TerminalTest, ClosingTheWindowEndsItsProgramAsAHangUpEndsAProcess) {
    const size_t system_tasks = desktop.sched().tasks().size();
    desktop.files().write("p", "$k = Object.new; ObjectSpace.define_finalizer($k, proc { Serial.log('finalized') })\n"
                               "at_exit { Serial.log(\"exit sees #{$!.inspect} #{$!.signo}\") }\n"
                               "loop { begin; Serial.log('holding'); sleep; rescue Exception; ensure; "
                               "Serial.log('ensured'); end }");
    for (const int stops_before : {0, 1}) {
        SCOPED_TRACE(stops_before);
        terminal = desktop.open<Terminal>();
        start("run p");
        ASSERT_TRUE(desktop.advance_until([&] { return desktop.machine().logged("holding"); }));
        if (stops_before > 0) {
            desktop.press("ctrl+c");
            ASSERT_TRUE(desktop.advance_until([&] { return desktop.machine().logged("ensured"); }));
        }
        desktop.machine().serial.clear();
        const std::weak_ptr<Terminal> watcher = std::exchange(terminal, nullptr);
        desktop.close();
        EXPECT_TRUE(desktop.advance_until([&] { return desktop.sched().tasks().size() == system_tasks; }));
        EXPECT_TRUE(watcher.expired());
        const std::string& serial = desktop.machine().serial;
        const std::string mark = serial.substr(0, serial.find("] ") + 2);
        EXPECT_TRUE(mark.starts_with("[program ")) << serial;
        EXPECT_EQ(serial,
                  mark + "ensured\n" + mark + "exit sees #<SignalException: SIGHUP> 1\n" + mark + "finalized\n");
    }
}

// Scrolling back is a function only once the output is longer than the window, and its bar shows then.
TEST_F(TerminalTest, ScrollsBackOnlyThroughOutputLongerThanTheWindow) {
    desktop.resize({320, 240});
    const auto told = [&] { return static_cast<const App&>(*terminal).functions().size(); };
    EXPECT_EQ(told(), 0u);
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    for (int line = 0; line < 20; ++line) {
        desktop.type("echo " + std::to_string(line) + "\n");
        finish();
    }
    EXPECT_EQ(told(), 1u);
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
}

} // namespace
