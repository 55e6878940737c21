#include <fmt/format.h>
#include <gtest/gtest.h>

#include "lib/live/bindings/bindings.h"
#include "lib/live/irb_line.h"
#include "lib/live/live_app.h"
#include "lib/live/program.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/desktop/installs.h"
#include "tests/support/desktop/live_app_build.h"
#include "tests/support/desktop/program_runs.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/real_alarms.h"

namespace {

// What a program changes of the classes that every program shares, and how a later program reads it: as it read
// before the program ran, once the program has ended.
struct Change {
    const char* made;
    const char* read;
};

const Change CHANGES[] = {
    {"class Mine; end", "defined?(Mine)"},
    {"ARY = [1]", "defined?(ARY)"},
    {"module Comparable; LIMIT = 3; end", "defined?(Comparable::LIMIT)"},
    {"Math::PI = 3", "Math::PI"},
    {"Math.send(:remove_const, :E)", "defined?(Math::E)"},
    {"class Integer; def to_s(*) = 'forged'; end", "\"#{0}\""},
    {"class Integer; def +(other) = 42; end", "[1 + 1, 1.+(1)]"},
    {"class String; def shout = upcase; end", "'a'.respond_to?(:shout)"},
    {"class String; remove_method :upcase; end", "'a'.upcase"},
    {"class String; undef_method :upcase; end", "'a'.upcase"},
    {"class String; alias_method :upcase, :downcase; alias_method :up, :upcase; end",
     "['A'.upcase, 'a'.upcase, 'a'.respond_to?(:up)]"},
    {"class String; alias_method :old_upcase, :upcase; def upcase = old_upcase + '!'; end",
     "['a'.upcase, ''.respond_to?(:old_upcase)]"},
    {"String.define_method(:shout) { upcase }", "'a'.respond_to?(:shout)"},
    {"class String; attr_accessor :tag; end", "''.respond_to?(:tag=)"},
    {"class Object; public :puts; end", "Object.public_method_defined?(:puts)"},
    {"def Math.forged = 1", "Math.respond_to?(:forged)"},
    {"class << Math; def sqrt(x) = 0; end", "Math.sqrt(4)"},
    {"def made_here = 1", "respond_to?(:made_here, true)"},
    {"Comparable.module_eval { def between?(*) = :forged }", "2.between?(1, 3)"},
    {"class String; @@made = 1; end", "String.class_variable_defined?(:@@made)"},
    {"Comparable.class_variable_set(:@@made, 2); Integer.class_variable_set(:@@made, 3)",
     "[Comparable.class_variables, Integer.class_variables]"},
    {"class String; private :upcase; end", "'a'.upcase"},
    {"class String; private :upcase, :downcase; public :upcase; end", "[String.private_method_defined?(:upcase), "
                                                                      "String.private_method_defined?(:downcase)]"},
    {"module Kernel; public :puts; end", "Kernel.public_method_defined?(:puts)"},
    {"module Comparable; module_function :clamp; end",
     "[Comparable.respond_to?(:clamp), Comparable.private_method_defined?(:clamp)]"},
    {"Math.singleton_class.send(:private, :sqrt)", "Math.sqrt(4)"},
    {"Math.private_constant :PI", "Math::PI"},
    {"Math.private_constant :PI, :E; Math.public_constant :E", "[(Math::E rescue 0), (Math::PI rescue 0)]"},
    // The instance variables of a class or module, and its freeze, which a later program's definitions would meet.
    {"class Hash; @kept = [1]; end; Comparable.singleton_class.instance_variable_set(:@kept, 2)",
     "[Hash.instance_variables, Comparable.singleton_class.instance_variables]"},
    {"Comparable.freeze; Object.instance_method(:freeze).bind_call(Math)",
     "[Comparable.frozen?, Comparable.singleton_class.frozen?, Math.frozen?]"},
    // The system reads it too, so the reading puts back the settings that it takes for itself.
    {"Float.deprecate_constant :NAN",
     "w = []; o = Object.new; o.define_singleton_method(:write) { |*s| w.concat(s); 0 }; "
     "kept = [$stderr, Warning[:deprecated]]; $stderr = o; Warning[:deprecated] = true; "
     "Float::NAN; $stderr, Warning[:deprecated] = kept; w.join"},
    // Modules that it puts in the ancestors of classes that it did not make.
    {"module Loud; def shout = 1; end; class String; include Loud; end",
     "[String.ancestors, ''.respond_to?(:shout), ''.is_a?(Comparable)]"},
    {"String.prepend(Module.new { def upcase = 'forged' })", "[String.ancestors.size, 'a'.upcase]"},
    {"class Integer; prepend(Module.new { def +(other) = 42 }); end", "[1 + 1, 1.+(1), Integer.ancestors.size]"},
    {"Kernel.extend(Module.new { def forged = 1 })",
     "[Kernel.singleton_class.ancestors.size, Kernel.respond_to?(:forged)]"},
    {"$shared.extend(Module.new { def to_s = 'forged' })", "[$shared.to_s == 'forged', $shared.singleton_methods]"},
    // Its own objects, which it extends and drops by the thousand, before it extends a class.
    {"m = Module.new { def forged = 1 }; 2.times { 5_000.times { Object.new.extend(m) }; GC.start }; String.include(m)",
     "''.respond_to?(:forged)"},
    {"Comparable.include(Module.new { def forged = 1; ANSWER = 42 })",
     "[Integer.ancestors.size, 1.respond_to?(:forged), (Integer::ANSWER rescue :none)]"},
    {"Comparable.prepend(Module.new { def between?(*) = :forged })", "[2.between?(1, 3), String.ancestors.size]"},
    {"module Enumerable; include(Module.new { def forged = 1 }); end; module Comparable; include Enumerable; end",
     "[String.ancestors.size, ''.respond_to?(:forged), [].respond_to?(:forged)]"},
};

class ProgramDefinitionsTest : public testing::Test {
protected:
    ProgramDefinitionsTest() {
        share_globals({"$both", "$go", "$heard"});
        Bindings::install();
    }

    std::shared_ptr<Program> start(const std::string& source,
                                   Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make()) {
        return start_program(desktop, source, std::move(program));
    }
    void finish(Program& program) { finish_program(desktop, program); }
    std::string value_of(const std::string& source) { return value_of_program(desktop, source); }

    // A program that makes the change and waits, until it is told to end.
    std::shared_ptr<Program> holding(const std::string& made, const char* flag) {
        const auto program = start(fmt::format("{}\n${} = true; sleep 0.01 until ${} == :end", made, flag, flag));
        EXPECT_TRUE(desktop.advance_until([&] { return global(fmt::format("${}", flag)) == "true"; })) << made;
        return program;
    }

    void end(const std::shared_ptr<Program>& program, const char* flag) {
        Tessarine::eval(fmt::format("${} = :end", flag));
        finish(*program);
        Tessarine::eval(fmt::format("${} = nil", flag));
    }

    static std::string global(const std::string& name) { return Tessarine::eval(name).inspect(); }

    // What the prompt's session answers the line, as the line of a program of the prompt's.
    std::string reply_to(const Tessarine::Session& session, const Tessarine::ProgramOwner::Held& prompt,
                         const std::string& source) {
        const auto fed = std::make_shared<IrbLine>(session, prompt, source, std::weak_ptr<OutputSink>());
        fed->start();
        finish(*fed);
        return fed->reply();
    }

    TestDesktop desktop{{.screen = {800, 600}, .apps = {Apps::entry<App>("Paint")}}};
    RealAlarms alarms;
};

// Each change is the program's while it runs, for a program beside it as for itself, and none of it is left once it
// ends: a later program that makes it again is warned as the first was.
TEST_F(ProgramDefinitionsTest, WhatAProgramChangesOfSharedClassesEndsWithIt) {
    // An object that every program reads.
    Tessarine::eval("$shared = Object.new");
    for (const auto& [made, read] : CHANGES) {
        SCOPED_TRACE(made);
        const std::string reading = read;
        const std::string before = value_of(reading);
        // What the change warns of in a program that is the first to make it.
        const std::string warning = fmt::format("w = []; o = Object.new; o.define_singleton_method(:write) {{ |*s| "
                                                "w.concat(s); 0 }}; $stderr = o; {}; w.join",
                                                made);
        const std::string warned = value_of(warning);
        const auto program = holding(made, "held");
        EXPECT_NE(value_of(reading), before) << "beside it";
        end(program, "held");
        EXPECT_EQ(program->state(), Program::State::FINISHED) << program->error_message();
        EXPECT_EQ(value_of(reading), before);
        EXPECT_EQ(Tessarine::eval(reading).inspect(), before) << "the system's";
        EXPECT_EQ(value_of(warning), warned) << "made again";
    }
    Tessarine::eval("$shared = nil");
}

// However a program ends, what it changed goes once its last task has ended, and not before: while a task that it
// adopted runs on, that task still calls what the program defined.
TEST_F(ProgramDefinitionsTest, WhatAProgramChangedGoesWithItsLastTaskHoweverItEnds) {
    const char* const reading = "[''.respond_to?(:shout), String.class_variable_defined?(:@@shouts)]";
    const std::string before = value_of(reading);
    const auto killed = holding("class String; def shout = :killed; @@shouts = 1; end", "killed");
    killed->kill();
    finish(*killed);
    EXPECT_EQ(killed->state(), Program::State::KILLED);
    EXPECT_EQ(value_of(reading), before) << "killed";

    const auto adopting = start("class String; def shout = :adopted; @@shouts = 1; end\n"
                                "Velmar.sched.adopt('part', Fiber.new { sleep 0.01 until $go; $heard = ''.shout })");
    ASSERT_TRUE(desktop.advance_until([&] { return adopting->state() != Program::State::RUNNING; }));
    EXPECT_FALSE(adopting->done());
    EXPECT_EQ(value_of(reading), "[true, true]") << "while the adopted task runs";
    Tessarine::eval("$go = true");
    finish(*adopting);
    EXPECT_EQ(global("$heard"), ":adopted");
    EXPECT_EQ(value_of(reading), before) << "after the adopted task";
    Tessarine::eval("$go = $heard = nil");
}

// Two programs that change the same method, or put modules of their own in the same class: the change in force is the
// last one's while it runs, and when either ends, what the other made, or what was there before both, is back.
TEST_F(ProgramDefinitionsTest, TheLaterOfTwoProgramsKeepsItsChangeWhicheverEndsFirst) {
    const char* const reading = "''.shout rescue :none";
    const std::pair<const char*, const char*> changes[] = {
        {"class String; def shout = :first; end", "class String; def shout = :later; end"},
        {"String.include(Module.new { def shout = :first })", "String.include(Module.new { def shout = :later })"},
        {"String.prepend(Module.new { def shout = :first })", "String.prepend(Module.new { def shout = :later })"},
        {"Comparable.include(Module.new { def shout = :first })", "String.prepend(Module.new { def shout = :later })"},
    };
    for (const auto& [by_first, by_later] : changes)
        for (const bool first_ends_first : {true, false}) {
            SCOPED_TRACE(fmt::format("{} / {}: {}", by_first, by_later,
                                     first_ends_first ? "the first ends first" : "the later ends first"));
            const std::string ancestors = value_of("String.ancestors");
            const auto first = holding(by_first, "first");
            const auto later = holding(by_later, "later");
            EXPECT_EQ(value_of(reading), ":later");
            if (first_ends_first) {
                end(first, "first");
                EXPECT_EQ(value_of(reading), ":later");
                end(later, "later");
            } else {
                end(later, "later");
                EXPECT_EQ(value_of(reading), ":first");
                end(first, "first");
            }
            EXPECT_EQ(value_of(reading), ":none");
            EXPECT_EQ(value_of("String.ancestors"), ancestors);
        }
    // A module that both put in the same place is there once, as Ruby has it, while either of them runs.
    for (const bool first_ends_first : {true, false}) {
        SCOPED_TRACE(first_ends_first ? "the first ends first" : "the later ends first");
        const auto first = holding("$both = Module.new { def shout = :both }; String.include($both)", "first");
        const auto later = holding("Object.include($both); String.include($both)", "later");
        end(first_ends_first ? first : later, first_ends_first ? "first" : "later");
        EXPECT_EQ(value_of(reading), ":both");
        EXPECT_EQ(value_of("[Object.new.respond_to?(:shout), String.ancestors.count($both)]"),
                  first_ends_first ? "[true, 2]" : "[false, 1]");
        end(first_ends_first ? later : first, first_ends_first ? "later" : "first");
        EXPECT_EQ(value_of("[''.respond_to?(:shout), Object.new.respond_to?(:shout)]"), "[false, false]");
        Tessarine::eval("$both = nil");
    }
    // One that the later asks for where the first's is already, through a superclass, a module or an object's class,
    // some of whose objects are freed meanwhile, is the first's while both run; once the first has ended, the later has
    // its own where it asked, until it ends too.
    const auto first = holding("$both = Module.new { def shout = :both }; Object.include($both)", "first");
    const auto later = holding("String.include($both); Enumerable.include($both); $heard = Object.new.extend($both); "
                               "2.times { 2_000.times { Object.new.extend($both) }; GC.start }",
                               "later");
    end(first, "first");
    EXPECT_EQ(value_of("[''.shout, $heard.shout, Object.new.respond_to?(:shout), String.ancestors.count($both), "
                       "Array.ancestors.take(3) == [Array, Enumerable, $both]]"),
              "[:both, :both, false, 1, true]");
    end(later, "later");
    EXPECT_EQ(value_of("[''.respond_to?(:shout), $heard.respond_to?(:shout), [].respond_to?(:shout), "
                       "String.ancestors.count($both)]"),
              "[false, false, false, 0]");
    Tessarine::eval("$both = nil; $heard = nil");
}

// An object that a program extends and drops may take its singleton class with it while the included class of the
// module lives on, kept by the cache of a call that found the module's method there; whatever takes the freed class's
// place is none of what the program's end takes the module out of.
TEST_F(ProgramDefinitionsTest, AnInclusionGoesWithTheClassItWasIn) {
    EXPECT_EQ(value_of("m = Module.new { def forged = 1 }; o = Object.new.extend(m); o.forged; o = nil; GC.start; "
                       "GC.disable; kept = Array.new(GC.stat(:heap_free_slots) + 1_000) { Object.new }; GC.enable; "
                       "kept.size > 0"),
              "true");
}

// What a program changes several times, and what it makes that depends on what it made before, comes back as it was
// before its first change; a class that it made keeps what it holds; what the system defines after a program's change
// stays for good.
TEST_F(ProgramDefinitionsTest, AProgramsChangesAreUndoneToWhatWasThereBeforeTheFirst) {
    EXPECT_EQ(value_of("class String; def shout = 1; end; class String; def shout = 2; end; "
                       "module Kernel; alias_method :said, :puts; def puts(*) = said('!'); end; Ary = [1]; "
                       "Ary.freeze; Ary = [2]; ''.shout"),
              "2");
    EXPECT_EQ(value_of("[''.respond_to?(:shout), respond_to?(:said, true), defined?(Ary), method(:puts).owner]"),
              "[false, false, nil, Kernel]");
    EXPECT_EQ(value_of("w = []; o = Object.new; o.define_singleton_method(:write) { |*s| w.concat(s); 0 }; "
                       "$stderr = o; $VERBOSE = true; class String; def shout = 3; end; Ary = 1; w.join"),
              "\"\"")
        << "warned of what an ended program defined";
    // What a class that it made holds goes with the class, for whatever outlives the program.
    Tessarine::eval("$outliving = []");
    value_of("class Made; def self.made = 1; def made = 2; X = 3; end; $outliving << Made");
    EXPECT_EQ(Tessarine::eval("m = $outliving.pop; [m.made, m.new.made, m::X, defined?(Made)]").inspect(),
              "[1, 2, 3, nil]");
    const auto program = holding("class String; def shout = :program; end", "held");
    Tessarine::eval("class String; def shout = :system; end");
    end(program, "held");
    EXPECT_EQ(value_of("''.shout"), ":system");
    Tessarine::eval("class String; remove_method :shout; end; $outliving = nil");
}

// The prompt is one program for its whole session; a live app's build and its calls are the app's, whose
// definitions stay while it is there, whatever program ends meanwhile, and go with a build that fails.
TEST_F(ProgramDefinitionsTest, ThePromptsAndAnAppsDefinitionsLastAsTheyDo) {
    const Tessarine::Session session;
    const auto prompt = Tessarine::ProgramOwner::make();
    const auto line = [&](const std::string& source) { return reply_to(session, prompt, source); };
    line("class String; def shout = :prompt; end");
    EXPECT_EQ(line("''.shout"), "=> :prompt\nts> ");
    EXPECT_EQ(value_of("''.shout"), ":prompt") << "beside the prompt";
    line("exit");
    EXPECT_EQ(value_of("''.respond_to?(:shout)"), "false");

    const auto app = build_live_app("class ::String; def from_app = :app; end\n"
                                    "def draw(canvas, time) = ($drawn = ''.from_app)",
                                    "mine.rb");
    desktop.show(app);
    EXPECT_EQ(value_of("''.from_app"), ":app");
    desktop.frame();
    EXPECT_EQ(global("$drawn"), ":app");
    desktop.close();
    Tessarine::eval("$drawn = nil");

    // A build that fails leaves no app, whether it is an install's or a program's launch: what its file defined goes
    // with it.
    desktop.files().write("fails.rb",
                          "class ::String; def from_failed = 1; end\nraise 'no' if $fail\ndef draw(c, t) end");
    Tessarine::eval("$fail = true");
    EXPECT_NE(install(desktop, "fails.rb").substr(0, 9), "Installed");
    EXPECT_EQ(value_of("''.respond_to?(:from_failed)"), "false");
    Tessarine::eval("$fail = false");
    ASSERT_EQ(install(desktop, "fails.rb").substr(0, 9), "Installed");
    Tessarine::eval("class String; remove_method :from_failed; end; $fail = true");
    EXPECT_EQ(value_of("[(Velmar.launch('fails.rb') rescue $!.class), ''.respond_to?(:from_failed)]"), "[nil, false]");
    Tessarine::eval("$fail = nil");
}

// What a program keeps on its top level's `main`, on the thread object and on TOPLEVEL_BINDING, which a process under
// Linux has of its own: what it reads of its own, and what a fresh process reads, beside it and after it, however it
// keeps them there.
struct Kept {
    const char* made;
    const char* read;
    const char* own;
};

const Kept TOP_LEVEL[] = {
    {"@kept = 'main'; instance_variable_set(:@more, 1)", "[@kept, instance_variables]", "[\"main\", [:@kept, :@more]]"},
    {"def self.kept = 1; singleton_class.include(Comparable)",
     "[respond_to?(:kept), singleton_class.include?(Comparable), to_s]", "[true, true, \"main\"]"},
    {"def self.kept = 1",
     "[singleton_class.instance_methods(false).sort, "
     "singleton_class.private_instance_methods(false).include?(:include), "
     "method(:to_s).owner.equal?(singleton_class)]",
     "[[:inspect, :kept, :to_s], true, true]"},
    {"@kept = 1; freeze", "[frozen?, (instance_variable_set(:@again, 1) rescue $!.class)]", "[true, FrozenError]"},
    {"singleton_class.singleton_class.freeze",
     "[singleton_class.singleton_class.frozen?, (singleton_class.define_singleton_method(:x) {} rescue $!.class)]",
     "[true, FrozenError]"},
    {"Thread.current.instance_variable_set(:@kept, 'thread')",
     "[Thread.current.instance_variable_get(:@kept), Thread.main.instance_variables]", "[\"thread\", [:@kept]]"},
    {"Thread.current.thread_variable_set(:kept, 1)", "Thread.current.thread_variable_get(:kept)", "1"},
    {"Thread.current.thread_variable_set(:kept, 1); Thread.current.freeze",
     "[Thread.current.frozen?, Thread.current.thread_variable_get(:kept), "
     "(Thread.current.thread_variable_set(:again, 1) rescue $!.class), "
     "(Thread.current.send(:[]=, :again, 1) rescue $!.class), "
     "Fiber.new { (Thread.current.send(:[]=, :again, 1) rescue $!.class) }.resume]",
     "[true, 1, FrozenError, FrozenError, FrozenError]"},
    {"ThreadGroup::Default.instance_variable_set(:@kept, 1); Ractor.current.instance_variable_set(:@kept, 2); "
     "ThreadGroup::Default.freeze",
     "[ThreadGroup::Default.instance_variables, Ractor.current.instance_variables, ThreadGroup::Default.frozen?]",
     "[[:@kept], [:@kept], true]"},
    {"TOPLEVEL_BINDING.local_variable_set(:kept, 'binding')",
     "[(TOPLEVEL_BINDING.local_variable_get(:kept) rescue $!.class), TOPLEVEL_BINDING.local_variables]",
     "[\"binding\", [:kept]]"},
    {"TOPLEVEL_BINDING.freeze", "[TOPLEVEL_BINDING.frozen?, TOPLEVEL_BINDING.receiver.equal?(self)]", "[true, true]"},
};

TEST_F(ProgramDefinitionsTest, WhatAProgramKeepsAtItsTopLevelIsItsOwn) {
    for (const auto& [made, read, own] : TOP_LEVEL) {
        SCOPED_TRACE(made);
        const std::string reading = read;
        const std::string before = value_of(reading);
        const auto program = holding(fmt::format("{}\n$heard = ({})", made, read), "held");
        EXPECT_EQ(global("$heard"), own) << "its own";
        EXPECT_EQ(value_of(reading), before) << "beside it";
        end(program, "held");
        EXPECT_EQ(program->state(), Program::State::FINISHED) << program->error_message();
        EXPECT_EQ(value_of(reading), before) << "after it";
        EXPECT_EQ(Tessarine::eval(reading).inspect(), before) << "the system's";
    }
    Tessarine::eval("$heard = nil");

    // A prompt's session is one program, line after line, and its top level goes with it.
    const Tessarine::Session session;
    const auto prompt = Tessarine::ProgramOwner::make();
    const auto line = [&](const std::string& source) { return reply_to(session, prompt, source); };
    const char* const reading = "[@kept, Thread.current.instance_variables, self.to_s]";
    const std::string before = value_of(reading);
    line("@kept = 1; Thread.current.instance_variable_set(:@kept, 2)");
    EXPECT_EQ(line(reading), "=> [1, [:@kept], \"main\"]\nts> ");
    EXPECT_EQ(value_of(reading), before) << "beside the prompt";
    line("exit");
    EXPECT_EQ(value_of(reading), before);
}

} // namespace
