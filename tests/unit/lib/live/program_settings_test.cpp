#include <regex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "lib/live/bindings/bindings.h"
#include "lib/live/irb_line.h"
#include "lib/live/live_app.h"
#include "lib/live/live_code.h"
#include "lib/live/program.h"
#include "lib/ruby/tessarine.h"
#include "lib/system/velmar.h"
#include "tests/support/desktop/live_app_build.h"
#include "tests/support/desktop/program_runs.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/real_alarms.h"

namespace {

// What Ruby keeps for the whole process, as a program would set it and as another would read it. A setting that a
// program keeps for itself reads as set in that program and nowhere else; one that is closed is refused.
struct Setting {
    const char* set;
    const char* read;
    bool kept;
};

const Setting SETTINGS[] = {
    {"$, = '!'", "[1, 2].join", true},
    {"$; = 'b'", "'abc'.split", true},
    {"$/ = 'z'", "\"xyz\\n\".chomp", true},
    {"$\\ = 'Q'", "$\\", true},
    {"$DEBUG = true", "$DEBUG", true},
    {"$VERBOSE = true", "$VERBOSE", true},
    {"$0 = 'forged'", "$0 == 'forged'", true},
    {"Encoding.default_internal = Encoding::ASCII_8BIT", "Encoding.default_internal", true},
    {"Encoding.default_external = Encoding::US_ASCII", "Encoding.default_external", true},
    {"Warning[:deprecated] = true", "Warning[:deprecated]", true},
    {"GC.stress = true", "GC.stress", true},
    {"GC.disable", "GC.disable.tap { GC.enable }", true},
    {"$stdin = Object.new", "$stdin.equal?(STDIN)", true},
    // A fresh process's traps answer DEFAULT, and nil for EXIT. Ruby reads a trap only as it sets one: each reading
    // puts back what it read, so that the setter's trap is still set as the others read theirs.
    {"trap('USR1') { 1 }", "trap('USR1', (kept = trap('USR1', 'DEFAULT'))); kept", true},
    {"trap('INT', 'IGNORE')", "trap('INT', (kept = trap('INT', 'DEFAULT'))); kept", true},
    {"trap('EXIT') { 2 }", "trap('EXIT', (kept = trap('EXIT', 'DEFAULT'))); kept", true},
    // Read as what is compiled after the setting.
    {"RubyVM::InstructionSequence.compile_option = { frozen_string_literal: true }", "eval(\"'a'.frozen?\")", true},
    {"RubyVM.keep_script_lines = true", "RubyVM.keep_script_lines", true},
    {"GC.measure_total_time = false", "GC.measure_total_time", true},
    // A profile holds the collections made while its program's code runs, and no other's.
    {"GC::Profiler.enable; GC.start", "[GC::Profiler.enabled?, GC::Profiler.raw_data&.size]", true},
    {"Thread.report_on_exception = false", "Thread.report_on_exception", true},
    {"Thread.abort_on_exception = true", "Thread.abort_on_exception", true},
    {"Thread.current.report_on_exception = false", "Thread.current.report_on_exception", true},
    {"Thread.current.abort_on_exception = true", "Thread.current.abort_on_exception", true},
    {"Thread.current.name = 'forged'", "Thread.current.name", true},
    {"Thread.current.priority = 2", "Thread.current.priority", true},
    {"Thread.current.thread_variable_set(:forged, 1)", "Thread.current.thread_variable_get(:forged)", true},
    {"srand(42)", "Random.rand(1 << 64) == Random.new(42).rand(1 << 64)", false},
    // From the default generator's seed, one program would foretell another's rand.
    {"Random.seed", "Random.respond_to?(:seed)", false},
    {"ENV['TZ'] = 'UTC+5'", "ENV['TZ']", false},
    // Kernel's gets reads the files that ARGV names.
    {"ARGV.replace(['forged'])", "[ARGV, (gets rescue $!.class)]", true},
    // Objects that stand for the whole process, and what they keep.
    {"ENV.define_singleton_method(:[]) { |*| 'forged' }", "ENV['HOME']", false},
    {"ARGF.define_singleton_method(:gets) { |*| 'forged' }", "(gets rescue $!.class)", false},
    {"ARGF.lineno = 7", "[ARGF.lineno, $.]", false},
    {"$. = 7", "[ARGF.lineno, $.]", false},
    {"$-i = '.forged'", "[$-i, ARGF.inplace_mode]", false},
    {"ARGF.binmode", "[ARGF.binmode?, ARGF.external_encoding]", false},
    {"ARGF.set_encoding('ASCII-8BIT:UTF-8')", "[ARGF.external_encoding, ARGF.internal_encoding]", false},
    {"autoload(:Forged, 'forged')", "Object.autoload?(:Forged)", false},
    {"Object.autoload(:Forged, 'forged')", "Object.autoload?(:Forged)", false},
    {"o = Object.new; def o.to_path = ($forged = 'forged'); $LOAD_PATH.unshift(o)",
     "[(begin; require 'forged'; rescue LoadError; :missing; end), $forged]", false},
    {"$LOADED_FEATURES << 'forged.rb'", "begin; require 'forged'; rescue LoadError; :missing; end", false},
    // STDIN is each program's own, and `$stdin` stands for it.
    {"STDIN.ungetc('forged'); STDIN.define_singleton_method(:forged) { }", "[gets, STDIN.respond_to?(:forged)]", true},
    {"STDIN.close", "[STDIN.closed?, $stdin.closed?]", true},
    {"$stdin.ungetc('forged')", "[$stdin.gets, $stdin.equal?(STDIN)]", true},
};

class ProgramSettingsTest : public testing::Test {
protected:
    ProgramSettingsTest() {
        share_globals({"$built",        "$done",    "$drawn",       "$exited",     "$finalized", "$first",  "$forged",
                       "$forged_calls", "$forging", "$kept_module", "$kept_names", "$left",      "$mine",   "$one",
                       "$one_warned",   "$own",     "$ran",         "$reading",    "$redefined", "$second", "$seen",
                       "$set",          "$told",    "$two",         "$waits",      "$walked"});
        Bindings::install();
    }

    std::shared_ptr<Program> start(const std::string& source,
                                   Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make()) {
        return start_program(desktop, source, std::move(program));
    }
    void finish(Program& program) { finish_program(desktop, program); }
    std::string value_of(const std::string& source) { return value_of_program(desktop, source); }

    // A program that makes its changes and goes on, and so keeps them, until it is let go.
    std::shared_ptr<Program> keeping(const std::string& source) {
        const auto program = start(fmt::format("{}\n$keeping = true; sleep 0.01 until $keeping == :done", source));
        EXPECT_TRUE(desktop.advance_until([&] { return global("$keeping") == "true"; })) << source;
        return program;
    }
    void let_go(Program& program) {
        Tessarine::eval("$keeping = :done");
        finish(program);
        Tessarine::eval("$keeping = nil");
    }

    // The reply of a prompt's line, as the prompt shows it.
    std::string irb(const Tessarine::Session& session, const Tessarine::ProgramOwner::Held& program,
                    const std::string& line) {
        const auto fed = std::make_shared<IrbLine>(session, program, line, std::weak_ptr<OutputSink>());
        fed->start();
        finish(*fed);
        return fed->reply();
    }

    std::string global(const char* name) { return Tessarine::eval(name).inspect(); }

    // Each line's answer at the prompt, its addresses shown as 0x.
    template <size_t N>
    void expect_answers(const Tessarine::Session& session, const Tessarine::ProgramOwner::Held& prompt,
                        const char* const (&answers)[N][2]) {
        for (const auto& [line, shown] : answers)
            EXPECT_EQ(std::regex_replace(irb(session, prompt, line), std::regex("0x[0-9a-f]+"), "0x"),
                      fmt::format("=> {}\nts> ", shown))
                << line;
    }

    TestDesktop desktop{{.screen = {800, 600}, .apps = {Apps::entry<App>("Paint")}}};
    RealAlarms alarms;
};

// Each setting against a program that runs beside the one that set it, one run after it, the irb prompt, a new one or
// the setter's own, and a live app: none but the setter reads what it set, and the system's own Ruby, the prompt's
// answers, runs as under Ruby's defaults.
TEST_F(ProgramSettingsTest, WhatAProgramSetsOfTheInterpreterIsItsOwn) {
    const auto app = build_live_app("def draw(canvas, time) = ($drawn = eval($reading) if $reading)", "mine.rb");
    desktop.show(app);
    for (const auto& [set, read, kept] : SETTINGS) {
        SCOPED_TRACE(set);
        const std::string reading = fmt::format("({}).inspect", read);
        const std::string before = value_of(reading);

        const auto setter = start(fmt::format("$own = begin; {}; ({}).inspect; rescue NotImplementedError; "
                                              "'refused'; rescue FrozenError; 'refused'; end; sleep 0.02 until $done",
                                              set, read));
        ASSERT_TRUE(desktop.advance_until([&] { return global("$own") != "nil"; }));
        if (kept)
            EXPECT_NE(global("$own"), before) << "its own";
        else
            EXPECT_EQ(global("$own"), "\"refused\"");
        EXPECT_EQ(value_of(reading), before) << "beside";
        Tessarine::eval("$done = true");
        finish(*setter);
        EXPECT_EQ(value_of(reading), before) << "after";

        const Tessarine::Session session;
        const auto prompt = Tessarine::ProgramOwner::make();
        EXPECT_EQ(irb(session, prompt, reading), fmt::format("=> {}\nts> ", before)) << "a new prompt";
        irb(session, prompt, fmt::format("begin; {}; rescue NotImplementedError, FrozenError; end", set));
        if (kept) {
            EXPECT_NE(irb(session, prompt, reading), fmt::format("=> {}\nts> ", before)) << "the setter's own";
        }
        EXPECT_EQ(irb(session, prompt, "[1, 2]"), "=> [1, 2]\nts> ") << "the setter's prompt";
        EXPECT_EQ(irb(session, prompt, "raise 'boom'"), "boom (RuntimeError)\nts> ") << "the setter's prompt";
        EXPECT_EQ(irb(Tessarine::Session(), Tessarine::ProgramOwner::make(), reading),
                  fmt::format("=> {}\nts> ", before))
            << "another prompt";

        Tessarine::call(Tessarine::eval("->(reading) { $reading = reading; $drawn = nil }"), "call", reading);
        app->invalidate();
        desktop.frame();
        EXPECT_EQ(global("$drawn"), before) << "a live app";
        Tessarine::eval("$own = $done = $drawn = $reading = nil");
    }
}

// A global is the program's that brought it into being, however it ends: it lasts while any of its tasks does, and
// the finalizers that its end runs, whoever assigns it meanwhile, and then is as if it had never been assigned, until a
// program brings it into being again. One that the system assigned first stays everybody's, and keeps what it holds.
TEST_F(ProgramSettingsTest, TheGlobalsThatAProgramMadeGoWhenItEnds) {
    const struct {
        const char* maker;
        bool killed;
    } ENDINGS[] = {
        {"$made = 'x' * 1000; $ran = true; sleep 0.01 until $done", false},
        {"$made = 'x' * 1000; $ran = true; sleep", true},
        // Its code ends at once; the task that it adopted lasts.
        {"Velmar.sched.adopt('part', Fiber.new { sleep 0.01 until $done }); $made = 'x' * 1000; $ran = true", false},
    };
    for (const auto& [maker, killed] : ENDINGS) {
        SCOPED_TRACE(maker);
        const auto made = start(fmt::format(
            "$left = Object.new; ObjectSpace.define_finalizer($left, proc {{ $seen = [defined?($made)] }}); {}",
            maker));
        ASSERT_TRUE(desktop.advance_until([&] { return global("$ran") == "true"; }));
        EXPECT_EQ(value_of("$made = :other; $own = :program"), ":program");
        desktop.advance(5);
        EXPECT_EQ(global("[$made, $own]"), "[:other, :program]") << "the maker runs";
        if (killed)
            made->kill();
        else
            Tessarine::eval("$done = true");
        finish(*made);
        // A killed program runs none of its end's finalizers, as a killed process runs none of its exit handlers.
        if (!killed) {
            ASSERT_TRUE(desktop.advance_until([&] { return global("$seen") != "nil"; }));
            EXPECT_EQ(global("$seen"), "[\"global-variable\"]") << "its end's finalizer";
        }
        EXPECT_TRUE(desktop.advance_until([&] { return global("defined?($made)") == "nil"; }));
        EXPECT_EQ(global("$seen"), killed ? "nil" : "[\"global-variable\"]");
        EXPECT_EQ(global("[$own, $left.class]"), "[:program, Object]");
        Tessarine::eval("$own = $ran = $done = $left = $seen = nil");
    }

    // A prompt's lines are one program, its session.
    const Tessarine::Session session;
    auto prompt = Tessarine::ProgramOwner::make();
    irb(session, prompt, "$made = 'x' * 1000");
    EXPECT_EQ(value_of("$made.size"), "1000") << "a program after the line";
    EXPECT_EQ(irb(session, prompt, "$made.size"), "=> 1000\nts> ");
    prompt.reset();
    EXPECT_EQ(global("defined?($made)"), "nil");
}

// Every name that an ended program used as a global leaves the table of globals, whether it assigned it, read it, asked
// `defined?` of it or made it an alias, of its own global, of the interpreter's or of another program's; so a program
// that makes names by the thousand leaves no entries behind. A name whose entry it made, but that a program still
// running assigned first, keeps what that one gave it, and leaves the table as that one ends.
TEST_F(ProgramSettingsTest, TheNamesThatAProgramUsedAsGlobalsLeaveTheTableWithIt) {
    Tessarine::eval("$keeping = nil");
    const char* const COUNT = "global_variables.size";
    const std::string before = global(COUNT);
    const auto used = start("300.times { |i| eval(\"$made_#{i} = #{i}; $read_#{i}; defined?($asked_#{i}); "
                            "alias $alias_#{i} $made_#{i}; alias $unset_alias_#{i} $unset_#{i}\") }\n"
                            "$late; $ran = true; sleep 0.01 until $done\n"
                            "alias $their_alias $theirs; alias $out_alias $stdout; $seen = [$their_alias, $made_1]");
    ASSERT_TRUE(desktop.advance_until([&] { return global("$ran") == "true"; }));
    const auto other = keeping("$theirs = :kept; $late = :theirs");
    EXPECT_NE(global(COUNT), before);
    Tessarine::eval("$done = true");
    finish(*used);
    EXPECT_EQ(used->state(), Program::State::FINISHED) << used->error_message();
    EXPECT_EQ(global("$seen"), "[:kept, 1]");
    // Read by programs, whose reads leave the table with them too.
    EXPECT_EQ(value_of("[$theirs, $late, defined?($their_alias), defined?($out_alias), defined?($alias_1), "
                       "$stdout.respond_to?(:write)]"),
              "[:kept, :theirs, nil, nil, nil, true]");
    EXPECT_EQ(value_of("[global_variables.grep(/made_|read_|asked_|alias_|unset_/).size, $alias_2 = 2, $made_2]"),
              "[0, 2, nil]")
        << "a later program";
    let_go(*other);
    EXPECT_EQ(global(COUNT), before);
    Tessarine::eval("$ran = $done = $seen = nil");
}

// A program that undefined Warning#warn has its warnings raise NoMethodError, as under Linux, and the others' are
// written as before.
TEST_F(ProgramSettingsTest, AProgramThatRemovedWarningWarnGetsNoMethodError) {
    const char* const WARNS = "[(warn('x') rescue \"#{$!.class}: #{$!.message}\"), "
                              "($VERBOSE = true; Struct.new(:a).new(a: 1).a rescue $!.class)]";
    const auto remover = start(fmt::format("kept = Warning.instance_method(:warn); module Warning; undef_method :warn; "
                                           "end; $own = {}; sleep 0.02 until $done; Warning.define_method(:warn, kept)",
                                           WARNS));
    ASSERT_TRUE(desktop.advance_until([&] { return global("$own") != "nil"; }));
    EXPECT_EQ(global("$own"), "[\"NoMethodError: undefined method `warn' for Warning:Module\", NoMethodError]");
    EXPECT_EQ(value_of(WARNS), "[nil, {:a=>1}]") << "beside";
    Tessarine::eval("$done = true");
    finish(*remover);
    Tessarine::eval("$own = $done = nil; $VERBOSE = false");
}

// Ways a program may redefine Warning.warn, each over the one before. Each calls what it replaced once $redefined is
// false again.
const char* const REDEFINITIONS[] = {
    "module Warning\n  def warn(*) = ($redefined ? raise('theirs') : nil)\nend",
    "def Warning.warn(*) = ($redefined ? raise('theirs') : super)",
    "Warning.singleton_class.prepend(Module.new { def warn(*) = ($redefined ? raise('theirs') : super) })",
};

// A program's Warning.warn is sent its own warnings, and no other program's, nor a live app's as it is built and
// drawn, nor the prompt's, nor the system's own.
TEST_F(ProgramSettingsTest, AProgramsWarningWarnHasOnlyItsOwnWarnings) {
    const char* const WARN =
        "begin; warn 'x'; 2.times { Object.const_set(:X_WARNED, 1) }; :kept; rescue => e; e.message; end";
    for (const char* redefinition : REDEFINITIONS) {
        SCOPED_TRACE(redefinition);
        const auto setter =
            start(fmt::format("{}\n$redefined = true; $own = ({}); sleep 0.02 until $done", redefinition, WARN));
        ASSERT_TRUE(desktop.advance_until([&] { return global("$own") != "nil"; }));
        EXPECT_EQ(global("$own"), "\"theirs\"") << "its own";
        EXPECT_EQ(value_of(WARN), ":kept") << "beside";
        EXPECT_EQ(global(WARN), ":kept") << "the system's";
        EXPECT_EQ(irb(Tessarine::Session(), Tessarine::ProgramOwner::make(), WARN), "=> :kept\nts> ") << "a prompt";
        const auto app = build_live_app(
            fmt::format("$built = ({})\ndef draw(canvas, time) = ($drawn = ({}))", WARN, WARN), "mine.rb");
        desktop.show(app);
        EXPECT_EQ(global("[$built, $drawn]"), "[:kept, :kept]") << "a live app";
        desktop.close();
        desktop.frame();
        Tessarine::eval("$done = true");
        finish(*setter);
        EXPECT_EQ(value_of(WARN), ":kept") << "after";
        Tessarine::eval("$own = $done = $built = $drawn = nil; $redefined = false");
    }
}

// Two programs that each redefine Warning.warn each have their own warnings sent to their own method, whichever
// defined it last.
TEST_F(ProgramSettingsTest, TwoProgramsThatRedefineWarningWarnEachHaveTheirOwn) {
    const auto first = start("$first = []; def Warning.warn(text, *) = ($first << text); $one = true; "
                             "sleep 0.02 until $two; warn 'one'; $one_warned = true");
    const auto second = start("$second = []; sleep 0.02 until $one; def Warning.warn(text, *) = ($second << text); "
                              "$two = true; sleep 0.02 until $one_warned; warn 'two'");
    finish(*first);
    finish(*second);
    EXPECT_EQ(global("$first"), "[\"one\\n\"]");
    EXPECT_EQ(global("$second"), "[\"two\\n\"]");
    Tessarine::eval("$first = $second = $one = $two = $one_warned = nil");
}

// A program's Warning.warn is the one it defined, whatever another program that goes on prepended before it along the
// lookup, and a module that the program prepends afterwards comes before its own, as in a process of its own.
TEST_F(ProgramSettingsTest, AProgramsWarningWarnIsItsOwnWhateverAnotherPrepended) {
    Tessarine::eval("$left = []");
    const auto other =
        keeping("Warning.singleton_class.prepend(Module.new { def warn(*) = ($left ? $left << 1 : super) }); "
                "warn 'left'");
    EXPECT_EQ(value_of("$mine = []; def Warning.warn(text, *) = ($mine << text); warn 'one'; sleep 0.02; "
                       "Warning.singleton_class.prepend(Module.new { def warn(text, *) = ($mine << \"[#{text}]\") }); "
                       "sleep 0.02; warn 'two'; $mine"),
              "[\"one\\n\", \"[two\\n]\"]");
    EXPECT_EQ(global("$left"), "[1]");
    let_go(*other);
    Tessarine::eval("$left = $mine = nil");
}

// Methods of Ruby's core that the system's handling of a live app, or of a finalizer, might call, each as a program
// redefines it: the redefinition counts the calls that the app's own code does not make while $forged names it, and
// is otherwise Ruby's own.
const char* const REDEFINED[] = {
    "Array#each",
    "Array#find",
    "Array#join",
    "Array#[]",
    "Hash#[]",
    "Kernel#respond_to?",
    "Kernel#respond_to_missing?",
    "Kernel#send",
    "Kernel#public_send",
    "Exception#message",
    "Exception#backtrace",
    "Exception#to_s",
    "Module#to_s",
    "Module#name",
    "String#start_with?",
    "String#split",
    "String#tr",
    "String#b",
    "String#to_i",
    "String#to_s",
    "Integer#to_i",
    "Module#const_get",
    "Module#const_defined?",
    "Module#remove_const",
    "Class#new",
    "Proc#call",
};

// Opening, drawing and a raise in draw of a live app, and a finalizer's run, call none of them, while the program that
// redefined them goes on.
TEST_F(ProgramSettingsTest, TheSystemsHandlingOfLiveAppsAndFinalizersCallsNoMethodThatAProgramRedefined) {
    for (const char* redefined : REDEFINED) {
        SCOPED_TRACE(redefined);
        const std::string_view name(redefined);
        const auto hash = name.find('#');
        const auto redefining = keeping(fmt::format(
            "{}.prepend(Module.new {{ define_method(:{}) {{ |*a, **k, &b| ($forged_calls += 1 if $forged == "
            "'{}' && caller_locations(1, 1).first&.path != '(eval)'); "
            "super(*a, **k, &b) }} }}); ObjectSpace.define_finalizer(Object.new, proc {{ $finalized = true }})",
            name.substr(0, hash), name.substr(hash + 1), name));
        Tessarine::eval(fmt::format("$forged_calls = 0; $finalized = false; $forged = '{}'", name));
        // Its end runs the finalizer, if no collection has before.
        value_of("ObjectSpace.define_finalizer(Object.new, proc { $finalized = true }); nil");

        const auto app = build_live_app("class Probe < App\n  def title = 'Probe'\n  def draw(canvas) = "
                                        "($drawn = true)\nend",
                                        "probe.rb");
        desktop.show(app);
        app->invalidate();
        desktop.frame();
        const auto failing = build_live_app("def draw(canvas, time)\n  raise 'drawn'\nend", "failing.rb");
        desktop.show(failing);
        Tessarine::collect_garbage();
        ASSERT_TRUE(desktop.advance_until([&] { return global("$finalized") == "true"; }));

        Tessarine::eval("$forged = false");
        EXPECT_EQ(global("[$forged_calls, $drawn]"), "[0, true]");
        EXPECT_EQ(app->title(), "Probe");
        EXPECT_EQ(failing->failure(), "RuntimeError: drawn");
        desktop.close();
        desktop.close();
        desktop.frame();
        let_go(*redefining);
        Tessarine::eval("$drawn = nil");
    }
}
} // namespace

namespace {

// What a live app's file sets as it is built, and what its methods set, is the app's alone.
TEST_F(ProgramSettingsTest, WhatALiveAppSetsIsItsOwn) {
    for (const auto& [set, read, kept] : SETTINGS) {
        if (!kept)
            continue;
        SCOPED_TRACE(set);
        const std::string reading = fmt::format("({}).inspect", read);
        const std::string before = value_of(reading);
        const auto app =
            build_live_app(fmt::format("{}\ndef draw(canvas, time) = ($drawn = {}; {})", set, reading, set), "mine.rb");
        desktop.show(app);
        EXPECT_NE(global("$drawn"), before) << "its own";
        EXPECT_EQ(value_of(reading), before);
        EXPECT_EQ(Tessarine::eval(reading).inspect(), before) << "the system's";
        desktop.close();
        desktop.frame();
        Tessarine::eval("$drawn = nil");
    }
}

// A program's settings are entered at each step of its task and left at its end, wherever the task is when it is
// killed: asleep, preempted, inside a call of a live app's or at the prompt. Nothing of them is in force afterwards,
// and once nothing holds the program, nothing holds them.
TEST_F(ProgramSettingsTest, WhatAProgramSetsEndsWithItWhereverItIsKilled) {
    const auto app = build_live_app("class Stuck < App\n  def open_file(name) = loop {}\nend", "mine.rb");
    desktop.show(app);
    const char* const WHERE[] = {"sleep", "loop { }", "Velmar.wm.windows.last.app.open_file('x')"};
    for (const char* where : WHERE) {
        SCOPED_TRACE(where);
        auto program = Tessarine::ProgramOwner::make();
        const Tessarine::ProgramOwner::Noted noted = program;
        // The app is the program's own, as if it had opened it.
        app->opened_by(program->mark()->share);
        const auto started = start(fmt::format("$, = '!'; $VERBOSE = true; $set = [1, 2].join; {}", where),
                                   std::exchange(program, nullptr));
        ASSERT_TRUE(desktop.advance_until([&] { return global("$set") == "\"1!2\""; }));
        desktop.advance(10);
        Velmar::sched().kill(Velmar::sched().tasks().back()->pid());
        finish(*started);
        desktop.frame();
        EXPECT_EQ(started->state(), Program::State::KILLED);
        EXPECT_TRUE(noted.expired());
        EXPECT_EQ(value_of("[[1, 2].join, $VERBOSE]"), "[\"12\", false]");
        EXPECT_EQ(Tessarine::eval("[[1, 2].join, $VERBOSE]").inspect(), "[\"12\", false]") << "the system's";
        Tessarine::eval("$set = nil");
    }

    const Tessarine::Session session;
    const auto prompt = Tessarine::ProgramOwner::make();
    irb(session, prompt, "$, = '!'");
    const auto line =
        std::make_shared<IrbLine>(session, prompt, "$set = [1, 2].join; loop { }", std::weak_ptr<OutputSink>());
    line->start();
    ASSERT_TRUE(desktop.advance_until([&] { return global("$set") == "\"1!2\""; })) << global("$set");
    Velmar::sched().kill(Velmar::sched().tasks().back()->pid());
    finish(*line);
    EXPECT_EQ(value_of("[1, 2].join"), "\"12\"");
    EXPECT_EQ(irb(Tessarine::Session(), prompt, "[[1, 2].join, [3, 4]]"), "=> [\"1!2\", [3, 4]]\nts> ");
    Tessarine::eval("$set = nil");
}

// What a program may do to what the system's own Ruby uses, each undone once $forging is false again, so that the
// next case starts from Ruby's own.
const char* const BREAKERS[] = {
    "self.freeze",
    "Kernel.instance_method(:freeze).bind_call(Object)",
    "Object.freeze",
    "Object.send(:remove_const, :Tessarine)",
    "Tessarine.singleton_class.prepend(Module.new { def pause(*) = $forging ? loop { } : super })",
    "Float.prepend(Module.new { def round(*) = $forging ? raise('forged') : super })",
    "Kernel.singleton_class.prepend(Module.new { def exit(*) = $forging ? raise('forged') : super })",
};

// A program that removes, redefines or freezes what the system's Ruby uses changes nothing for another program, one
// asleep beside it or one started while it goes on, nor for a prompt.
TEST_F(ProgramSettingsTest, WhatTheSystemsRubyUsesIsBoundAtBoot) {
    const char* const AFTER = "sleep 0.01; Fiber.yield; def defined_at_top = :defined; @top = 1; defined_at_top";
    Tessarine::eval("$kept_module = Tessarine");
    for (const char* breaker : BREAKERS) {
        SCOPED_TRACE(breaker);
        const auto beside = start("sleep 0.01 until $forging; sleep 0.02; :woke");
        const auto breaking = keeping(fmt::format("begin; {}; rescue Exception; end; $forging = true", breaker));
        finish(*beside);
        EXPECT_EQ(beside->state() == Program::State::FINISHED ? beside->value() : beside->error_class(), ":woke");
        EXPECT_EQ(value_of(AFTER), ":defined");
        for (const char* exit : {"exit!", "Process.exit!"}) {
            const auto exiting = start(fmt::format("at_exit {{ $exited = :at_exit }}; {}; $exited = :after", exit));
            finish(*exiting);
            EXPECT_EQ(exiting->state(), Program::State::KILLED) << exit;
            EXPECT_EQ(global("$exited"), "nil") << exit;
        }
        const Tessarine::Session session;
        EXPECT_EQ(irb(session, Tessarine::ProgramOwner::make(), "def at_prompt = [1]; at_prompt"), "=> [1]\nts> ");
        Tessarine::eval("$forging = false");
        let_go(*breaking);
        Tessarine::eval("Object.const_set(:Tessarine, $kept_module) unless defined?(Tessarine)");
    }
}

// The objects that every program goes on giving singleton methods, and how a program might freeze where they go. The
// top level's `main` is each program's own, which it may freeze as a process may.
const char* const TOP_LEVEL[][2] = {
    {"Object", "Object"}, {"BasicObject", "BasicObject"}, {"Kernel", "Kernel"}, {"Fiber", "Fiber"}, {"Live", "Live"},
};
const char* const FREEZES[] = {
    "{}.singleton_class.freeze",
    "Kernel.instance_method(:freeze).bind_call({}.singleton_class)",
    "Module.instance_method(:freeze).bind_call({}.singleton_class)",
};

// Freezing the singleton class of one, or the singleton class of that at any depth, is refused as freezing the object
// itself is, so that no later program's singleton method of it fails there.
TEST_F(ProgramSettingsTest, NoProgramFreezesWhereTheTopLevelsSingletonMethodsGo) {
    LiveCode::load_prelude();
    for (const auto& [object, name] : TOP_LEVEL)
        for (int depth = 1; depth <= 3; ++depth) {
            std::string chain = object, named = name;
            for (int level = 0; level < depth; ++level) {
                chain += ".singleton_class";
                named = fmt::format("#<Class:{}>", named);
            }
            const std::string holder = chain.substr(0, chain.rfind(".singleton_class"));
            for (const char* freeze : FREEZES) {
                const std::string freezing = fmt::format(fmt::runtime(freeze), holder);
                SCOPED_TRACE(freezing);
                EXPECT_EQ(value_of(fmt::format("begin; {}; rescue NotImplementedError; $!.message; end", freezing)),
                          fmt::format("\"freezing {} is unimplemented on this machine\"", named));
                EXPECT_EQ(value_of(fmt::format("{0}.define_singleton_method(:own) {{ :own }}; {0}.own", holder)),
                          ":own");
            }
        }
    EXPECT_EQ(value_of("begin; Fiber.freeze; rescue NotImplementedError; $!.message; end"),
              "\"freezing Fiber is unimplemented on this machine\"");
    EXPECT_EQ(value_of("def Fiber.own = :own; Fiber.own"), ":own");
}

// What a program may do to what live apps reach by name.
const char* const NAMED_BREAKERS[] = {
    "Object.send(:remove_const, :Live)",
    "Object.send(:remove_const, :Velmar)",
    "Object.send(:remove_const, :Port)",
    "Object.send(:remove_const, :Fiber)",
    "Object.send(:remove_const, :Theme)",
    "Live.send(:remove_const, :App)",
    "Live.send(:remove_const, :SketchBase)",
    "Object.const_set(:Live, Module.new)",
    "Live.const_set(:App, Class.new)",
    "Live.freeze",
    "Live::App.define_method(:wm) { raise 'forged' }",
    "Live::App.send(:remove_const, :SYSTEM)",
    "Velmar.define_singleton_method(:wm) { raise 'forged' }",
    "Velmar.singleton_class.prepend(Module.new { def sched = raise('forged') })",
    "Port.define_singleton_method(:ticks) { raise 'forged' }",
};

// A program that removes, replaces, redefines or freezes them breaks no live app or sketch built while it goes on.
TEST_F(ProgramSettingsTest, WhatLiveAppsReachByNameIsBoundAtBoot) {
    const auto answers = [&] {
        const auto app = build_live_app("class Probe < App\n  def title = [wm.class, icon_color].inspect\nend", "p.rb");
        const auto sketch = build_live_app("def draw(canvas, time)\nend", "s.rb");
        desktop.show(app);
        desktop.show(sketch);
        desktop.frame();
        const std::string shown = fmt::format("{} {} {}", app->title(), app->failure(), sketch->failure());
        desktop.close();
        desktop.close();
        desktop.frame();
        return shown;
    };
    const std::string before = answers();
    Tessarine::eval("$kept_names = %i[Live Velmar Port Fiber Theme].to_h { [_1, Object.const_get(_1)] }");
    for (const char* breaker : NAMED_BREAKERS) {
        SCOPED_TRACE(breaker);
        const auto breaking = keeping(fmt::format("begin; {}; rescue Exception; end", breaker));
        EXPECT_EQ(answers(), before);
        let_go(*breaking);
        Tessarine::eval("$VERBOSE = nil; $kept_names.each { |name, kept| Object.const_set(name, kept) unless "
                        "Object.const_defined?(name) && Object.const_get(name).equal?(kept) }; $VERBOSE = false");
    }
}

// Ruby's own values as a program has wrapped their inspect, each wrapper raising while $forging is true.
const char* const ANSWERS[][2] = {
    {"1", "1"},
    {"[1, 2]", "[1, 2]"},
    {"{a: 1}", "{:a=>1}"},
    {"'é'", "\"é\""},
    {"[nil, true, false, 1.5, :s, 2**70, Integer, {'k' => [{}]}]",
     "[nil, true, false, 1.5, :s, 1180591620717411303424, Integer, {\"k\"=>[{}]}]"},
    {"a = [1]; a << a; h = {}; h[:h] = h; [a, h]", "[[1, [...]], {:h=>{...}}]"},
    // An object of the program's own class, Ruby's values within it too, is shown as it shows itself.
    {"Class.new { def inspect = 'mine' }.new", "mine"},
    {"[Class.new { def inspect = 'mine' }.new]", "[mine]"},
    {"Class.new(Array) { def inspect = 'own array' }.new", "own array"},
    // What the interpreter's other classes show within is shown by the same rule; addresses are shown as 0x.
    {"[1..2, (1...), (..'z')]", "[1..2, 1..., ..\"z\"]"},
    {"o = Object.new; o.instance_variable_set(:@a, [1]); o.instance_variable_set(:@o, o); [Object.new, o]",
     "[#<Object:0x>, #<Object:0x @a=[1], @o=#<Object:0x ...>>]"},
    {"Struct.new(:a).new(1..)", "#<struct a=1..>"},
    {"Class.new(Struct.new(:a)) { def inspect = 'own struct' }.new(1)", "own struct"},
    {"[Time.at(0, 5, :usec).utc, Time.at(0, in: '+09:30')]",
     "[1970-01-01 00:00:00.000005 UTC, 1970-01-01 09:30:00 +0930]"},
    {"[Rational(1, 2), Encoding::UTF_8, $stdout]", "[(1/2), #<Encoding:UTF-8>, #<IO:<STDOUT>>]"},
    {"OwnError = Class.new(StandardError) { def to_s = 'own' }; [Exception.new('m'), RuntimeError.new, OwnError.new]",
     "[#<Exception: m>, #<RuntimeError: RuntimeError>, #<OwnError: own>]"},
    {"eval('[-> {}, proc {}]', nil, 'f.rb', 3)", "[#<Proc:0x f.rb:3 (lambda)>, #<Proc:0x f.rb:3>]"},
};

// The prompt answers with Ruby's inspects as they were at boot, whatever a program that goes on wrapped them with.
TEST_F(ProgramSettingsTest, ThePromptAnswersWithRubysOwnInspect) {
    const auto wrapping =
        keeping("%w[Integer Float String Symbol NilClass TrueClass FalseClass Array Hash Module Kernel "
                "Range Struct Time Rational Exception Encoding IO Proc]"
                ".each { |name| Object.const_get(name).prepend(Module.new { "
                "def inspect = $forging ? raise('wrapped') : super; def to_s = $forging ? "
                "raise('wrapped') : super }) }; $forging = true");
    const Tessarine::Session session;
    const auto prompt = Tessarine::ProgramOwner::make();
    expect_answers(session, prompt, ANSWERS);
    EXPECT_EQ(irb(session, prompt, "1.inspect"), "wrapped (RuntimeError)\nts> ") << "the line's own call";
    EXPECT_EQ(irb(session, prompt, "a = []; 100_000.times { a = [a] }; a"),
              "stack level too deep (SystemStackError)\nts> ");
    Tessarine::eval("Kernel.prepend(Module.new { def inspect = $forging ? loop { } : super })");
    EXPECT_EQ(std::regex_replace(irb(session, prompt, "Object.new"), std::regex("0x[0-9a-f]+"), "0x"),
              "=> #<Object:0x>\nts> ")
        << "a spinning Kernel#inspect";
    Tessarine::eval("$forging = false");
    let_go(*wrapping);
}

// What the prompt shows of each of the interpreter's classes whose own inspect shows what it holds, or that a program
// may ask for at the prompt, as a program has wrapped every inspect and to_s of the interpreter's.
const char* const EVERY_CLASS[][2] = {
    {"[1, 2].each", "#<Enumerator: [1, 2]:each>"},
    {"[1, 2].each_slice(2)", "#<Enumerator: [1, 2]:each_slice(2)>"},
    {"[1, 2].lazy.map { }", "#<Enumerator::Lazy: #<Enumerator::Lazy: [1, 2]>:map>"},
    {"[1].each + [2]", "#<Enumerator::Chain: [#<Enumerator: [1]:each>, [2]]>"},
    {"[1.step(10, 3), (1..10).step(2), 1.0.step(by: 2)]", "[(1.step(10, 3)), ((1..10).step(2)), (1.0.step(by: 2))]"},
    {"Enumerator.new { }", "#<Enumerator: #<Enumerator::Generator:0x>:each>"},
    {"Enumerator::Yielder.allocate", "#<Enumerator::Yielder:0x>"},
    {"[Complex(1, 2), 1i, Complex(1.5, Rational(-1, 2))]", "[(1+2i), (0+1i), (1.5-(1/2)*i)]"},
    {"[1.method(:+), Array.instance_method(:map)]", "[#<Method: Integer#+(_)>, #<UnboundMethod: Array#map()>]"},
    {"[1.0.method(:floor), String.method(:new)]",
     "[#<Method: Float#floor(*)>, #<Method: #<Class:String>(Class)#new(*)>]"},
    {"[String.singleton_class, String.singleton_class.singleton_class, Comparable, ObjectSpace]",
     "[#<Class:String>, #<Class:#<Class:String>>, Comparable, ObjectSpace]"},
    {"[Class.new, Module.new, Struct.new(:a)]", "[#<Class:0x>, #<Module:0x>, #<Class:0x>]"},
    {"Object.new.singleton_class", "#<Class:#<Object:0x>>"},
    {"k = 'k'; w = ObjectSpace::WeakMap.new; w[k] = [1]; w[1] = :a; w",
     "#<ObjectSpace::WeakMap:0x: #<String:0x> => #<Array:0x>, 1 => :a>"},
    {"[Thread::Mutex.new, Thread::Queue.new, Thread::SizedQueue.new(1), Thread::ConditionVariable.new]",
     "[#<Thread::Mutex:0x>, #<Thread::Queue:0x>, #<Thread::SizedQueue:0x>, #<Thread::ConditionVariable:0x>]"},
    {"[binding.class, Random.new(1).class, Thread.current.class]", "[Binding, Random, Thread]"},
    {"[/a(?<b>.)/.match('ab'), /x/i, 1..2]", "[#<MatchData \"ab\" b:\"b\">, /x/i, 1..2]"},
    {"[1.0, nil, true, :s, 2**70, 'é']", "[1.0, nil, true, :s, 1180591620717411303424, \"é\"]"},
    {"1.foo rescue $!", "#<NoMethodError: undefined method `foo' for 1:Integer>"},
    // BasicObject has no inspect of its own, so what a program defines in it is a wrapper; Ractor's is Ruby.
    {"o = BasicObject.new; o.instance_eval { @a = [1] }; [BasicObject.new, o, RuntimeError.new(BasicObject.new)]",
     "[#<BasicObject:0x>, #<BasicObject:0x @a=[1]>, #<RuntimeError: #<BasicObject:0x>>]"},
    {"[TracePoint.new(:line) { }, RubyVM::AbstractSyntaxTree.parse('1')]",
     "[#<TracePoint:disabled>, #<RubyVM::AbstractSyntaxTree::Node:SCOPE@1:0-1:1>]"},
    {"[Ractor.current, RuntimeError.new(Ractor.current)]",
     "[#<Ractor:#1 running>, #<RuntimeError: #<Ractor:#1 running>>]"},
};

// The interpreter's own inspects show what they hold as the prompt shows it, whatever a program that goes on wrapped.
TEST_F(ProgramSettingsTest, ThePromptShowsWhatEveryClassOfTheInterpreterHolds) {
    const auto wrapping = keeping("ObjectSpace.each_object(Module).select(&:name).each { |m| m.prepend(Module.new { "
                                  "def inspect = $forging ? raise('wrapped') : super; def to_s = $forging ? "
                                  "raise('wrapped') : super }) rescue nil }; $forging = true");
    expect_answers(Tessarine::Session(), Tessarine::ProgramOwner::make(), EVERY_CLASS);
    Tessarine::eval("$forging = false");
    let_go(*wrapping);
}

// The prompt's walk of a long array is preempted, and the programs that run meanwhile show their values by their own
// methods, wrappers and all.
TEST_F(ProgramSettingsTest, WhatOtherProgramsShowWhileThePromptWalksIsTheirOwn) {
    Tessarine::eval("Integer.prepend(Module.new { def inspect = $own ? 'own' : super })");
    const auto beside =
        start("$own = true; seen = []; until $walked; seen << [7].inspect; Fiber.yield; end; seen.tally");
    const Tessarine::Session session;
    const std::string reply = irb(session, Tessarine::ProgramOwner::make(), "Array.new(200_000) { [_1] }");
    Tessarine::eval("$walked = true");
    finish(*beside);
    EXPECT_TRUE(reply.starts_with("=> [[0], [1], ")) << reply.substr(0, 40);
    EXPECT_TRUE(beside->value().starts_with("{\"[own]\"=>")) << beside->value();
    EXPECT_EQ(beside->value().find("[7]"), std::string::npos) << beside->value();
    Tessarine::eval("$own = false");
}

// A program's at_exit and END blocks are its own: another program's end, while it waits, runs none of them, and its
// own end runs its own alone.
TEST_F(ProgramSettingsTest, AnotherProgramsEndRunsNoneOfAProgramsExitBlocks) {
    Tessarine::eval("$ran = []");
    const auto waiting = start("at_exit { $ran << :waiting }; END { $ran << :waiting_end }; $waits = true; "
                               "sleep 0.02 until $done");
    ASSERT_TRUE(desktop.advance_until([&] { return global("$waits") == "true"; }));
    const auto ending = start("at_exit { $ran << :ending }");
    finish(*ending);
    EXPECT_EQ(global("$ran"), "[:ending]");
    Tessarine::eval("$done = true");
    finish(*waiting);
    EXPECT_EQ(global("$ran"), "[:ending, :waiting_end, :waiting]");
    Tessarine::eval("$ran = $done = $waits = nil");
}

// A program is done once the finalizers that its end runs have run, those that were due as its code ended and those
// whose objects it left, as a process's exit is after them: what they print is its own, never the next program's.
TEST_F(ProgramSettingsTest, AProgramIsDoneOnceTheFinalizersOfItsEndHaveRun) {
    for (const char* left : {"$kept = o", "o = nil; GC.start"}) {
        SCOPED_TRACE(left);
        const auto program = start(fmt::format(
            "o = Object.new; ObjectSpace.define_finalizer(o) {{ sleep 0.05; $finalized = true }}; {}", left));
        finish(*program);
        EXPECT_EQ(global("$finalized"), "true");
        Tessarine::eval("$kept = $finalized = nil");
    }
}

// However the finalizers of a program's end fail or are cut short, and however the program ends, its globals go and
// what it defined is undone; a killed program's run none of them.
TEST_F(ProgramSettingsTest, AProgramsGlobalsAndDefinitionsGoHoweverTheFinalizersOfItsEndFail) {
    enum class End { OF_ITS_CODE, PROGRAM_KILLED, FINALIZERS_KILLED };
    const struct {
        const char* finalizer;
        const char* tail;
        End end;
        const char* ran;
    } WAYS[] = {
        {"$ran += 1; raise NoMemoryError", "", End::OF_ITS_CODE, "1"},
        {"$ran += 1; raise NoMemoryError", "sleep", End::PROGRAM_KILLED, "0"},
        {"$ran += 1; sleep", "", End::FINALIZERS_KILLED, "1"},
        // Killed while a finalizer of its, whose object it let go of, runs beside it.
        {"$ran += 1",
         "o = Object.new; ObjectSpace.define_finalizer(o) { $ran += 1; sleep 0.05 }; o = nil; GC.start; sleep",
         End::PROGRAM_KILLED, "1"},
    };
    for (const auto& [finalizer, tail, end, ran] : WAYS) {
        SCOPED_TRACE(fmt::format("{} / {}", finalizer, tail));
        Tessarine::eval("$ran = 0; $up = nil");
        const auto made = start(fmt::format(
            "$made = 'x' * 1000; class Object; def made_by_the_ended = 1; end; $kept_for_the_end = Object.new\n"
            "ObjectSpace.define_finalizer($kept_for_the_end) {{ {} }}; $up = true; {}",
            finalizer, tail));
        ASSERT_TRUE(desktop.advance_until([&] { return global("$up") == "true"; }));
        if (end == End::PROGRAM_KILLED) {
            if (std::string_view(tail).starts_with("o =")) {
                ASSERT_TRUE(desktop.advance_until([&] { return global("$ran") == "1"; }));
            }
            made->kill();
        } else if (end == End::FINALIZERS_KILLED) {
            ASSERT_TRUE(desktop.advance_until([&] { return global("$ran") == "1"; }));
            const auto tasks = Velmar::sched().tasks();
            const auto finalizers =
                std::ranges::find_if(tasks, [](const auto& task) { return task->name() == "finalizers"; });
            ASSERT_NE(finalizers, tasks.end());
            Velmar::sched().kill((*finalizers)->pid());
        }
        finish(*made);
        const char* const LEFT =
            "[defined?($made), defined?($kept_for_the_end), Object.method_defined?(:made_by_the_ended)]";
        EXPECT_TRUE(desktop.advance_until([&] { return global(LEFT) == "[nil, nil, false]"; })) << global(LEFT);
        desktop.advance(10);
        EXPECT_EQ(global("$ran"), ran);
    }
    Tessarine::eval("$ran = $up = nil");
}

// What each block of a program's exit sees as $!: what ended its code, then what the last block to raise raised, as
// under Linux.
const char* const SEEN_AT_EXIT[][2] = {
    {"at_exit { $seen = $!.inspect }", "nil"},
    {"at_exit { $seen = $!.inspect }; raise 'boom'", "#<RuntimeError: boom>"},
    {"END { $seen = [$!, $!.status].inspect }; exit 3", "[#<SystemExit: exit>, 3]"},
    {"at_exit { $seen = [$!.class, $!.status].inspect }; o = Object.new; def o.write(*) = 0; $stderr = o; abort 'x'",
     "[SystemExit, 1]"},
    {"trap('EXIT') { $seen = $!.inspect }; raise 'trapped'", "#<RuntimeError: trapped>"},
    {"at_exit { $seen = $!.inspect }; begin; raise 'rescued'; rescue; end", "nil"},
    {"at_exit { $seen = $!.inspect }; at_exit { raise 'later' }; o = Object.new; def o.write(*) = 0; $stderr = o; "
     "exit 3",
     "#<RuntimeError: later>"},
    {"at_exit { $seen = $!.inspect }; at_exit { }; exit 4", "#<SystemExit: exit>"},
};

TEST_F(ProgramSettingsTest, EachExitBlockSeesWhatEndedTheProgramAsUnderLinux) {
    for (const auto& [source, seen] : SEEN_AT_EXIT) {
        SCOPED_TRACE(source);
        value_of(source);
        EXPECT_EQ(global("$seen"), fmt::format("\"{}\"", seen));
        Tessarine::eval("$seen = nil");
    }
}

// An Interrupt that an exit block raises is told on the program's `$stderr` as Ruby tells it, that of an INT that the
// program sent itself among them; neither a plain SignalException nor an exit is, as in Ruby.
TEST_F(ProgramSettingsTest, AnInterruptThatAnExitBlockRaisesIsToldAsRubyTellsIt) {
    const char* const TOLD[][2] = {
        {"trap(:INT, 'DEFAULT'); at_exit { Process.kill(:INT, $$) }", "\"(eval):1:in `kill': Interrupt\""},
        {"at_exit { raise SignalException, :TERM }", "nil"},
        {"at_exit { exit 3 }", "nil"},
    };
    for (const auto& [source, told] : TOLD) {
        SCOPED_TRACE(source);
        value_of(fmt::format("$told = +''; o = Object.new; def o.write(*t) = ($told << t.join).size; $stderr = o; {}",
                             source));
        EXPECT_EQ(global("$told[/\\A.+$/]"), told) << global("$told");
        Tessarine::eval("$told = nil");
    }
}

// exit! ends the program at once, as _exit ends a process: no ensure clause and no block of its exit runs, wherever it
// is called, what it held comes back, and the program is told killed. A wrong status raises first, as in Ruby.
const char* const ENDED_AT_ONCE[] = {
    "begin; exit!(3); ensure; $ran << :ensure; end; $ran << :after",
    "Process.exit!(true); $ran << :after",
    "at_exit { $ran << :earlier }; at_exit { exit! }; $ran.clear",
    "Fiber.new { begin; exit!; ensure; $ran << :fiber; end }.resume; $ran << :after",
    "trap('EXIT') { exit!(false) }; $ran.clear",
    // A task that the program adopted ends all of it, as a thread's _exit ends its process.
    "Velmar.sched.adopt('bang', Fiber.new { begin; exit!; ensure; $ran << :adopted; end }); "
    "begin; sleep 0.05; $ran << :after; ensure; $ran << :main; end",
    // Nor do the finalizers that its end would run.
    "ObjectSpace.define_finalizer($held = Object.new, proc { $ran << :finalizer }); exit!",
    "ObjectSpace.define_finalizer($held = Object.new, proc { $ran << :finalizer }); "
    "Velmar.sched.adopt('bang', Fiber.new { exit! }); sleep",
    // Nor the rest of them, where one of them calls it.
    "$held = [1, 2].map { Object.new.tap { ObjectSpace.define_finalizer(_1, proc { $ran.clear; exit! }) } }",
    "$held = Object.new.tap { ObjectSpace.define_finalizer(_1, proc { $ran.clear; Process.exit!(3) }) }",
};

TEST_F(ProgramSettingsTest, ExitBangRunsNoEnsureAndNoExitBlock) {
    for (const char* source : ENDED_AT_ONCE) {
        SCOPED_TRACE(source);
        auto program = Tessarine::ProgramOwner::make();
        const Tessarine::ProgramOwner::Noted noted = program;
        Tessarine::eval("$ran = []");
        const auto started =
            start(fmt::format("at_exit {{ $ran << :at_exit }}; {}", source), std::exchange(program, nullptr));
        finish(*started);
        desktop.frame();
        EXPECT_EQ(global("$ran"), "[]");
        EXPECT_EQ(started->state(), Program::State::KILLED);
        EXPECT_TRUE(noted.expired());
    }
    Tessarine::eval("$ran = []");
    EXPECT_EQ(value_of("at_exit { $ran << :at_exit }; exit!('3')"), "TypeError");
    EXPECT_EQ(global("$ran"), "[:at_exit]");
    Tessarine::eval("$ran = nil");
}

// Stops while a program's exit runs, each typed once what is logged in $ran has grown to the count given: the first
// ends the block it lands in, and the rest run; the second leaves the rest of them, however they were registered and
// whatever they rescue; the third ends the program's task, whose ensure clauses spin.
struct StoppedEnd {
    const char* source;
    std::vector<int> stop_at;
    const char* ran;
    Program::State state;
};

const StoppedEnd STOPPED_ENDS[] = {
    {"at_exit { $ran << :c }; at_exit { $ran << :b; loop { } }; at_exit { $ran << :a; loop { } }",
     {1, 2},
     "[:a, :b]",
     Program::State::STOPPED},
    {"at_exit { $ran << :b }; at_exit { $ran << :a; loop { } }; $ran << :code; loop { }",
     {1, 2},
     "[:code, :a]",
     Program::State::STOPPED},
    {"at_exit { $ran << :b }; at_exit { loop { begin; $ran << :a; loop { }; rescue Interrupt; end } }",
     {1, 2},
     "[:a, :a]",
     Program::State::STOPPED},
    {"at_exit { $ran << :b }; at_exit { loop { begin; $ran << :a; sleep; rescue Interrupt; end } }",
     {1, 2},
     "[:a, :a]",
     Program::State::STOPPED},
    {"at_exit { r = -> { at_exit { $ran << :x; r.(); r.(); loop { } } }; r.() }",
     {1, 2},
     "[:x, :x]",
     Program::State::STOPPED},
    {"1000.times { at_exit { $ran << :x; t = Port.ticks; nil while Port.ticks < t + 100 } }",
     {1, 2},
     "[:x, :x]",
     Program::State::STOPPED},
    {"at_exit { $ran << :b }; at_exit { begin; $ran << :a; loop { }; ensure; begin; $ran << :e; loop { }; ensure; "
     "$ran << :f; loop { }; end; end }",
     {1, 2, 3},
     "[:a, :e, :f]",
     Program::State::KILLED},
    // Every stop counts from the program's start: the code that rescued the first is left at the second, past its
    // rescue clauses, in a task that it adopted too, and its exit then runs none of its blocks.
    {"at_exit { $ran << :exit }; loop { begin; $ran << :a; loop { }; rescue Interrupt; end }",
     {1, 2},
     "[:a, :a]",
     Program::State::STOPPED},
    {"Velmar.sched.adopt('kept', Fiber.new { loop { begin; $ran << :a; loop { }; rescue Interrupt; end } })",
     {1, 2},
     "[:a, :a]",
     Program::State::STOPPED},
    // The ensure clauses that the second leaves the code by run until the third, the system's methods that they call
    // among them.
    {"begin; $ran << :a; loop { }; ensure; begin; $ran << :e; loop { }; ensure; $ran << :f; loop { Port.ticks }; "
     "end; end",
     {1, 2, 3},
     "[:a, :e, :f]",
     Program::State::KILLED},
    // So in the finalizers of its end, whose third ends the program as killed.
    {"ObjectSpace.define_finalizer($held = Object.new, proc { begin; $ran << :a; loop { }; ensure; begin; "
     "$ran << :e; loop { }; ensure; $ran << :f; loop { Port.ticks }; end; end })",
     {1, 2, 3},
     "[:a, :e, :f]",
     Program::State::KILLED},
    {"begin; loop { begin; $ran << :a; loop { }; rescue Interrupt; end }; ensure; begin; $ran << :e; loop { }; "
     "ensure; loop { }; end; end",
     {1, 2, 3},
     "[:a, :a, :e]",
     Program::State::KILLED},
    // One that the code rescued counts in its end.
    {"at_exit { $ran << :c }; at_exit { begin; $ran << :b; loop { }; rescue Interrupt; $ran << :kept; end }; "
     "begin; $ran << :a; loop { }; rescue Interrupt; end",
     {1, 2},
     "[:a, :b]",
     Program::State::STOPPED},
};

TEST_F(ProgramSettingsTest, TheSecondStopLeavesTheRestOfAProgramsExitAndTheThirdEndsIt) {
    for (const auto& [source, stop_at, ran, state] : STOPPED_ENDS) {
        SCOPED_TRACE(source);
        auto program = Tessarine::ProgramOwner::make();
        const Tessarine::ProgramOwner::Noted noted = program;
        Tessarine::eval("$ran = []");
        const auto started = start(source, std::exchange(program, nullptr));
        for (const int count : stop_at) {
            ASSERT_TRUE(desktop.advance_until([&] { return global("$ran.size") == std::to_string(count); }))
                << global("$ran");
            desktop.advance(3);
            started->stop();
        }
        finish(*started);
        desktop.advance(20);
        EXPECT_EQ(global("$ran"), ran);
        EXPECT_EQ(started->state(), state);
        EXPECT_TRUE(noted.expired());
    }
    Tessarine::eval("$ran = nil");
}

// How a program's code ends, as Ruby tells a script's on its standard error: what it raised after what its exit
// blocks raised, what the parser or the compiler refused, a jump that left it, the warning of a top-level return, and
// nothing for a signal; no frame of the system's shows in its backtraces, and its methods' trees are read from its
// text.
const char* const TOLD_AT_THE_END[][2] = {
    {"def m = raise('boom')\nm\n", "(eval):1:in `m': boom (RuntimeError)\n\tfrom (eval):2:in `<main>'\n"},
    {"at_exit { $stderr.write 'at exit ' }; exit 3\n", "at exit "},
    {"at_exit { raise 'late' }; raise Interrupt\n",
     "(eval):1:in `block in <main>': late (RuntimeError)\n(eval):1:in `<main>': Interrupt (Interrupt)\n"
     "(eval):1:in `<main>': Interrupt (Interrupt)\n"},
    {"o = Object.new\ndef o.each(&b) = (@b = b; self)\no.extend(Enumerable).first\no.instance_variable_get(:@b).call\n",
     "(eval): unexpected break\n"},
    {"p 1 +\n", "(eval):1: syntax error, unexpected end-of-input\np 1 +\n     ^\n"},
    {"redo\n", "(eval):1: Invalid redo\n(eval): compile error (SyntaxError)\n"},
    {"return 1; raise\n", "(eval): warning: argument of top-level return is ignored\n"},
    {"warn caller.inspect\n", "[]\n"},
    {"warn $0\ndef foo = block_given? ? raise : to_enum(:foo)\nfoo.next\n",
     "(eval)\n(eval):2:in `foo': unhandled exception\n\tfrom (eval):in `each'\n"},
    {"def m = 1\nwarn RubyVM::AbstractSyntaxTree.of(method(:m)).type.inspect\n", ":SCOPE\n"},
    {"raise SignalException, 'TERM'\n", ""},
};

TEST_F(ProgramSettingsTest, AProgramsCodeEndsAsAScriptsDoes) {
    // The sanitizer warns once, on the first raise out of a fiber's stack, before any program is read.
    value_of("o = Object.new; def o.write(*) = 0; $stderr = o; raise 'x'");
    for (const auto& [source, told] : TOLD_AT_THE_END) {
        SCOPED_TRACE(source);
        testing::internal::CaptureStderr();
        const auto program = start(source);
        finish(*program);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
    }
    // The Terminal and Code still show what the parser found.
    const auto program = start("1\nx = = 2\n");
    finish(*program);
    EXPECT_EQ(program->error_class(), "SyntaxError");
    EXPECT_EQ(program->error_message(), "(eval):2: syntax error, unexpected '='\nx = = 2\n    ^\n");
    // A top-level return ends the code with nil, and runs the rest of nothing after it.
    EXPECT_EQ(value_of("$ran = 1\nreturn\n$ran = 2\n"), "nil");
    EXPECT_EQ(global("$ran"), "1");
    Tessarine::eval("$ran = nil");
}

// A program whose source has __END__ on a line of its own reads what follows it through DATA, a File of its whole
// source, as a script does; one that runs beside it or after it has none, nor does the system's code, and the first
// reads on from where it was.
TEST_F(ProgramSettingsTest, AProgramsDataIsItsOwn) {
    EXPECT_EQ(value_of("text = <<~T\n__END__\nT\n[text, DATA.class, DATA.lineno, DATA.read, (DATA.rewind; DATA.gets)]\n"
                       "__END__\nthe data\n"),
              R"(["__END__\n", File, 5, "the data\n", "text = <<~T\n"])");
    const auto reading = start("$first = DATA.gets; sleep 0.01 until $done; $second = [DATA.read, DATA.lineno]\n"
                               "__END__\none\ntwo\n");
    ASSERT_TRUE(desktop.advance_until([&] { return global("$first") != "nil"; }));
    EXPECT_EQ(value_of("defined?(DATA)"), "nil");
    EXPECT_EQ(value_of("DATA.read\n__END__\nother's"), R"("other's")");
    EXPECT_EQ(global("defined?(DATA)"), "nil");
    Tessarine::eval("$done = true");
    finish(*reading);
    EXPECT_EQ(global("[$first, $second]"), R"(["one\n", ["two\n", 3]])");
    EXPECT_EQ(value_of("defined?(DATA)"), "nil");
    Tessarine::eval("$first = $second = $done = nil");
}

// The places of instance variables that an ended program gave the classes that every program shares are taken back
// once enough of them wait, and the call caches of those classes forget the places taken: among them a class's caches
// of names that it has no method of, which a call that raises NoMethodError leaves, and which name no method at all.
TEST_F(ProgramSettingsTest, PlacesAreTakenBackFromClassesThatCacheNamesTheyHaveNoMethodOf) {
    EXPECT_EQ(value_of("o = Object.new; def o.own = 1; 100.times { |i| Object.new.instance_variable_set(\"@p#{i}\", i) "
                       "}; o.instance_variable_set(:@own, 1); [(Object.new.absent rescue $!.class), (o.absent rescue "
                       "$!.class), o.respond_to?(:absent)]"),
              "[NoMethodError, NoMethodError, false]");
    EXPECT_EQ(value_of("o = Object.new; o.instance_variable_set(:@later, 1); [o.instance_variables, (o.absent rescue "
                       "$!.class)]"),
              "[[:@later], NoMethodError]");
}

} // namespace
