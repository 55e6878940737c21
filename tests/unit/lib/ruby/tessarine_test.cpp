#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "lib/base/scope_exit.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/settings.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/machine/real_alarms.h"

// The sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

// The source's value as Ruby shows it, or its failure.
std::string outcome(std::string_view source) {
    std::string shown;
    const auto failure = attempt([&] { shown = Tessarine::eval(source).inspect(); });
    return failure ? failure->describe() : shown;
}

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

void expect_outcomes(Cases cases) {
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(outcome(source), expected) << source;
}

struct Shape {
    virtual ~Shape() = default;
    int sides() const { return 4; }
};

struct Square : Shape {
    int size = 0;
};

std::shared_ptr<Shape> watched;

void bind_shapes() {
    using namespace Tessarine;
    Class<Shape>("Shape").def<&Shape::sides>("sides");
    Class<Square, Shape>("Square")
        .def_self("new", [] { return std::shared_ptr<Shape>(std::make_shared<Square>()); })
        .def<&Square::size>("size")
        .def("grow", [](Square& square, uint8_t by, std::optional<int> times, Keywords keywords) {
            keywords.allow({"extra"});
            return square.size += by * times.value_or(1) + keywords.get("extra", 0);
        });
    Module("Shapes")
        .def("watched", [] { return std::weak_ptr(watched); })
        .def("sides", [](const Shape& shape) { return shape.sides(); })
        .def("twice",
             [](const std::vector<std::string>& texts) {
                 return std::vector{texts, texts};
             })
        .def("relay", [](const Value& block) { return call(block, "call"); })
        .def("fail", [] { return std::vector<int>().at(0); });
}

TEST(Tessarine, EvaluatesAndReportsEveryKindOfFailure) {
    expect_outcomes({
        {"x = 2**70; 'é'.upcase + x.to_s", "\"É1180591620717411303424\""},
        {"defined?(x)", "nil"},
        {"Encoding::UTF_8 == ''.encoding", "true"},
        {"raise Exception, 'bare'", "Exception: bare"},
        {"def down = down; down", "SystemStackError: stack level too deep"},
        {"exit! 3", "SystemExit: exit"},
        {"throw :nowhere", "UncaughtThrowError: uncaught throw :nowhere"},
        {"Class.new(StandardError) { def self.name = 'E'; def message = raise }.then { E = _1; raise E }", "E: "},
        // A warning inside a method called with keywords, written by Ruby's own Warning.warn.
        {"$VERBOSE = false; Struct.new(:a).new(a: 1).to_a", "[{:a=>1}]"},
        {"$VERBOSE = true; Struct.new(:a).new(a: 1).to_a.tap { $VERBOSE = false }", "[{:a=>1}]"},
    });
    EXPECT_TRUE(outcome("\n1 +* 2").starts_with("SyntaxError: (eval):2:"));
}

TEST(Tessarine, BoundMethodsCheckTheirArgumentsEvenUnderCollectorStress) {
    bind_shapes();
    watched = std::make_shared<Shape>();
    Tessarine::eval("$watched = Shapes.watched; GC.stress = true");
    const ScopeExit relax([] { Tessarine::eval("GC.stress = false"); });
    expect_outcomes({
        {"s = Square.new; s.grow(2.9); s.grow(1, 3, extra: 10); [s.size, s.sides, Shapes.sides(s)]", "[15, 4, 4]"},
        {"Shapes.twice(['a', :b])", R"([["a", "b"], ["a", "b"]])"},
        {"$watched == Shapes.watched", "true"},
        {"Square.new.grow", "ArgumentError: wrong number of arguments (given 0, expected 1..2)"},
        {"Square.new.grow(1, more: 2)", "ArgumentError: unknown keyword: :more"},
        {"Square.new.grow(256)", "RangeError: integer 256 out of range 0..255"},
        {"Square.new.grow(0.0 / 0)", "RangeError: float NaN out of range of integer"},
        {"Square.new.grow('1')", "TypeError: no implicit conversion of String into Integer"},
        {"Shapes.sides(nil)", "TypeError: wrong argument type nil (expected Shape)"},
        {"Shapes.fail rescue $!.class", "IndexError"},
        {"e = KeyError.new; (Shapes.relay(-> { raise e }) rescue $!).equal?(e)", "true"},
    });
    watched.reset();
    EXPECT_EQ(outcome("$watched.sides"), "RuntimeError: this Shape is gone");
}

// A program that replaces an exception class by name, or wraps how the class makes its exceptions, changes nothing of
// what the system raises in another's call: each class that the interpreter had at boot, and RuntimeError for a name it
// lacked, is raised as it was then, and nothing of the program's runs on the way.
TEST(Tessarine, WhatTheSystemRaisesIsTheClassItHadAtBoot) {
    Tessarine::Module("Refusals").def("refuse", [](std::string name) -> int { throw Error(name, "refused"); });
    Tessarine::eval(R"(
        $seen_run = []
        $kept = Object.constants.filter_map { |name|
          found = Object.const_get(name)
          [name, found] if found.is_a?(Class) && found < Exception && Object.const_source_location(name) == []
        }.to_h
        $recording = Module.new {
          %i[initialize exception backtrace set_backtrace].each { |name|
            define_method(name) { |*given| $wrapping && $seen_run << name; super(*given) }
          }
        }
        $recording_new = Module.new {
          %i[new exception allocate].each { |name|
            define_method(name) { |*given| $wrapping && $seen_run << name; super(*given) }
          }
        }
        Exception.prepend($recording)
        Exception.singleton_class.prepend($recording_new)
        Symbol.prepend(Module.new { def inspect = ($wrapping && $seen_run << :inspect; super) })
        $runtime_error = RuntimeError
        $case = ->(name, holder = Object, &call) {
          call ||= -> { Refusals.refuse(name.to_s) }
          kept = holder.const_defined?(name, false) ? holder.const_get(name) : $runtime_error
          kept.prepend($recording)
          kept.singleton_class.prepend($recording_new)
          holder.send(:remove_const, name) if holder.const_defined?(name, false)
          holder.const_set(name, Class.new(kept) { def initialize(*) = ($seen_run << :hostile; super) })
          $seen_run.clear
          $wrapping = true
          got = begin; call.(); rescue Exception => raised; raised; end
          $wrapping = false
          holder.send(:remove_const, name)
          holder.const_set(name, kept) unless kept.equal?($runtime_error)
          [got.class.equal?(kept), got.message, $seen_run]
        }
    )");
    const auto names = Tessarine::eval("$kept.keys.map(&:to_s)").as<std::vector<std::string>>();
    EXPECT_GT(names.size(), 30U);
    for (const std::string& name : names)
        EXPECT_EQ(outcome(fmt::format("$case.(:{})", name)), R"([true, "refused", []])") << name;
    EXPECT_EQ(outcome("$case.(:CubeError)"), R"([true, "refused", []])") << "a name that the interpreter lacked";
    expect_outcomes({
        {"$case.(:EPERM, Errno) { Process.kill(:TERM, 1) }", R"([true, "Operation not permitted", []])"},
        {"$case.(:NotImplementedError) { Ractor.new { } }",
         R"([true, "Ractors need threads, which Velmar lacks", []])"},
    });
    bind_shapes();
    EXPECT_EQ(outcome("$seen_run.clear; $wrapping = true; (Square.new.grow(1, more: 2) rescue [$!.class, $!.message, "
                      "$seen_run]).tap { "
                      "$wrapping = false }"),
              R"([ArgumentError, "unknown keyword: :more", []])");
}

// Harmless arguments, which still show the door open: the system would take the real ones to its end.
TEST(Tessarine, WhatWouldEndTheMachineIsUnimplementedHere) {
    for (const auto& [source, method] : std::initializer_list<std::pair<const char*, const char*>>{
             {"GC.compact", "compact"},
             {"GC.auto_compact = true", "auto_compact="},
             {"GC.verify_compaction_references(toward: :empty)", "verify_compaction_references"},
             {"Ractor.current << 1; Ractor.receive", "receive"},
             {"Ractor.current << 1; Ractor.recv", "recv"},
             {"Ractor.current << 1; Ractor.current.__send__(:receive_if) { true }", "receive_if"},
             {"syscall(39)", "syscall"},
             {"Kernel.instance_method(:syscall).bind_call(self, 39)", "syscall"},
             {"Kernel.send(:syscall, 39)", "syscall"},
             {"RubyVM::InstructionSequence.load_from_binary(RubyVM::InstructionSequence.compile('1').to_binary).eval",
              "load_from_binary"},
         })
        EXPECT_EQ(outcome(source),
                  fmt::format("NotImplementedError: {}() function is unimplemented on this machine", method))
            << source;
    expect_outcomes({
        {"[Ractor.respond_to?(:yield), Ractor.respond_to?(:select), Ractor.current.respond_to?(:take)]",
         "[false, false, false]"},
        {"%i[fork syscall].map { Kernel.respond_to?(_1) }.uniq", "[false]"},
        {"%i[fork _fork daemon].map { Process.respond_to?(_1) }.uniq", "[false]"},
        {"o = Object.new.extend(Process); %i[fork _fork daemon].map { o.respond_to?(_1, true) }.uniq", "[false]"},
        {"STDOUT.respond_to?(:ioctl)", "false"},
        // Those that read their arguments as Ruby does before they refuse are there, as under Linux.
        {"%i[exec spawn system `].map { Kernel.respond_to?(_1) } + [Process.respond_to?(:spawn), "
         "IO.respond_to?(:popen)]",
         "[true, true, true, true, true, true]"},
        {"GC.start; GC.count.positive?", "true"},
    });
}

// A refused call with a wrong argument raises what Ruby under Linux raises for it, and only a call that Ruby would
// carry out is refused; an empty update of ENV changes nothing, and answers ENV.
TEST(Tessarine, RefusalsReadTheirArgumentsAsRubyDoes) {
    constexpr const char* NO_INTEGER = "TypeError: no implicit conversion from nil to integer";
    constexpr const char* NO_STRING = "TypeError: no implicit conversion of Integer into String";
    constexpr const char* TOO_BIG = "RangeError: bignum too big to convert into `long'";
    expect_outcomes({
        {"srand(nil)", "TypeError: no implicit conversion of nil into Integer"},
        {"srand(:a)", "TypeError: no implicit conversion of Symbol into Integer"},
        {"srand(1, 2)", "ArgumentError: wrong number of arguments (given 2, expected 0..1)"},
        {"srand(1)", "NotImplementedError: srand() function is unimplemented on this machine"},
        {"Random.srand(true)", "TypeError: no implicit conversion of true into Integer"},
        {"Random.seed(1)", "ArgumentError: wrong number of arguments (given 1, expected 0)"},
        {"$. = nil", NO_INTEGER},
        {"$. = 2**100", TOO_BIG},
        {"$. = 1", "NotImplementedError: assigning $. is unimplemented on this machine"},
        {"$-i = 1", NO_STRING},
        {"ARGF.lineno = nil", NO_INTEGER},
        {"ARGF.inplace_mode = 1", NO_STRING},
        {"ARGF.binmode(1)", "ArgumentError: wrong number of arguments (given 1, expected 0)"},
        {"ARGF.set_encoding", "ArgumentError: wrong number of arguments (given 0, expected 1..2)"},
        {"ARGF.set_encoding(1)", NO_STRING},
        {"Process.kill(nil, nil)", "ArgumentError: bad signal type NilClass"},
        {"Process.kill(:KILL, nil)", NO_INTEGER},
        {"Process.kill(0)", "ArgumentError: wrong number of arguments (given 1, expected 2+)"},
        {"Process.kill('-SIGFOO', 0)", "ArgumentError: unsupported signal `SIGFOO'"},
        {"Process.kill(2**70, 0)", "ArgumentError: bad signal type Integer"},
        {"Process.kill(65, 0)", "Errno::EINVAL: Invalid argument"},
        {"Process.kill(:TERM, 1)", "Errno::EPERM: Operation not permitted"},
        {"Process.kill(:TERM, -$$)", "Errno::EPERM: Operation not permitted"},
        {"Process.kill(:KILL, $$)", "Errno::EPERM: Operation not permitted"},
        {"Process.kill('EXIT', $$)", "ArgumentError: unsupported signal `SIGEXIT'"},
        {"Process.kill(\"US\\0R1\", $$)", "ArgumentError: signal name with null byte"},
        {"Process.kill('USR1'.encode('UTF-16LE'), $$)",
         "Encoding::CompatibilityError: ASCII incompatible encoding: UTF-16LE"},
        {"[Process.kill(0, $$), Process.kill(0, $$, $$)]", "[1, 2]"},
        {"[Process.kill(65, $$), Process.kill(1000, $$, $$)]", "[1, 2]"},
        {"trap('USR1') { $got = _1 }; [Process.kill(:USR1, $$), $got, trap('USR1', 'DEFAULT').class]", "[1, 10, Proc]"},
        {"Class.new(Thread) { def initialize = raise('x') }.new", "ThreadError: uninitialized thread"},
        {"exec", "ArgumentError: wrong number of arguments (given 0, expected 1+)"},
        {"exec('x', 'y', 1)", NO_STRING},
        {"exec(['x'])", "ArgumentError: wrong first argument"},
        {"Process.spawn('x', bogus: 1)", "ArgumentError: wrong exec option symbol: bogus"},
        {"spawn('x', exception: true)", "ArgumentError: exception option is not allowed"},
        {"system('x', exception: true)", "NotImplementedError: system() function is unimplemented on this machine"},
        {"Kernel.send(:`, 1)", NO_STRING},
        {"IO.popen", "ArgumentError: wrong number of arguments (given 0, expected 1..2)"},
        {"IO.popen({}, 'x', 'r', {}, 1)", "ArgumentError: wrong number of arguments (given 4, expected 1..2)"},
        {"IO.popen('x', 'z')", "ArgumentError: invalid access mode z"},
        {"IO.popen(['x', 1])", NO_STRING},
        {"IO.popen('-')", "NotImplementedError: popen() function is unimplemented on this machine"},
        {"set_trace_func(1)", "TypeError: trace_func needs to be Proc"},
        {"[set_trace_func(nil), Thread.current.set_trace_func(nil)]", "[nil, nil]"},
        {"Thread.current.add_trace_func(nil)", "TypeError: trace_func needs to be Proc"},
        {"trace_var(1)", "ArgumentError: tried to create Proc object without a block"},
        {"trace_var(1) {}", "TypeError: 1 is not a symbol"},
        {"trace_var(:$stdout, nil)", "[]"},
        {"trace_var(:$stdout) {}", "NotImplementedError: trace_var() function is unimplemented on this machine"},
        {"sleep(-2**100)", TOO_BIG},
        {"sleep(2**100)", TOO_BIG},
        {"sleep(1e30)", "RangeError: 1000000000000000019884624838656.000000 out of Time range"},
        {"sleep(Float::NAN)", "RangeError: NaN out of Time range"},
        {"sleep(-1e30)", "ArgumentError: time interval must not be negative"},
        {"Thread.current.name = :a", "TypeError: no implicit conversion of Symbol into String"},
        {"Thread.current.priority = nil", NO_INTEGER},
        {"Thread.current.thread_variable_set(1, 2)", "TypeError: 1 is not a symbol"},
        {"Thread.current.send(:abort_on_exception=)", "ArgumentError: wrong number of arguments (given 0, expected 1)"},
        {"Process.setproctitle(1)", NO_STRING},
        {"Process.setproctitle(\"a\\0\")", "ArgumentError: string contains null byte"},
        {"Process.setrlimit(:FOO, 1)", "ArgumentError: invalid resource name: FOO"},
        {"Process.setrlimit(:RLIMIT_CORE, :FOO)", "ArgumentError: invalid resource value: FOO"},
        {"Process.setrlimit(:CORE, nil)", NO_INTEGER},
        {"Process.setrlimit(99, 1)", "Errno::EINVAL: Invalid argument - setrlimit"},
        {"autoload(1, 'x')", "TypeError: 1 is not a symbol"},
        {"autoload(:a, 'x')", "NameError: autoload must be constant name: a"},
        {"Module.new.autoload(:A, '')", "ArgumentError: empty file name"},
        {"autoload(:A, 1)", NO_STRING},
        {"RubyVM::InstructionSequence.compile_option = 1", "TypeError: Compile option must be Hash/true/false/nil"},
        {"GC::Profiler.enable(1)", "ArgumentError: wrong number of arguments (given 1, expected 0)"},
        {"ENV[1] = 'a'", NO_STRING},
        {"ENV['a'] = 1", NO_STRING},
        {"ENV['a=b'] = 'x'", "Errno::EINVAL: Invalid argument - setenv(a=b)"},
        {"ENV[\"a\\0\"] = 'x'", "ArgumentError: bad environment variable name: contains null byte"},
        {"ENV.store('a', \"x\\0\")", "ArgumentError: bad environment variable value: contains null byte"},
        {"ENV.delete(nil)", "TypeError: no implicit conversion of nil into String"},
        {"ENV.update(1)", "TypeError: no implicit conversion of Integer into Hash"},
        {"ENV.replace({1 => 2})", NO_STRING},
        {"ENV.clear(1)", "ArgumentError: wrong number of arguments (given 1, expected 0)"},
        {"ENV.update({}).equal?(ENV)", "true"},
        {"ENV['a'] = 'b'", "NotImplementedError: []=() function is unimplemented on this machine"},
        {"Encoding::UTF_8.replicate", "ArgumentError: wrong number of arguments (given 0, expected 1)"},
        {"Encoding::UTF_8.replicate(0)", NO_STRING},
        {"Encoding::UTF_8.replicate(\"a\\0\")", "ArgumentError: invalid encoding name (NUL byte)"},
        {"Encoding::UTF_8.replicate('é'.encode('UTF-16LE'))", "ArgumentError: invalid encoding name (non ASCII)"},
        {"Encoding::UTF_8.replicate('utf-16')", "ArgumentError: encoding utf-16 is already registered"},
        {"Encoding::UTF_8.replicate('A' * 64)",
         "ArgumentError: invalid encoding name: AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"Encoding::UTF_8.replicate('A' * 63)",
         "NotImplementedError: replicate() function is unimplemented on this machine"},
    });
}

// A hash runs in C to its end, so what it may cost is bounded; below that, crypt is Ruby's.
TEST(Tessarine, CryptRefusesACostThatWouldHoldTheMachine) {
    expect_outcomes({
        {"'x'.crypt('$6$rounds=999999999$saltsalt$')", "ArgumentError: crypt: $6$ takes at most 600000 rounds"},
        {"('x' * 511).crypt('$5$rounds=400000$saltsalt$')",
         "ArgumentError: crypt: $5$ takes at most 47058 rounds with a key of 511 bytes"},
        {"'x'.crypt('$md5$rounds=3000000$')", "ArgumentError: crypt: $md5$ takes at most 300000 rounds"},
        {"'x'.crypt('$2b$31$abcdefghijklmnopqrstuu')", "ArgumentError: crypt: the cost of $2b$ is at most 13"},
        {"'x'.crypt(\"_zzzzsalt\\0\")", "ArgumentError: crypt: _ takes at most 5000000 rounds"},
        {"'x'.crypt('ab')", "\"abiQ6Ep3EYTHc\""},
        {"'x'.crypt('$6$rounds=1000$s$')[0, 20]", "\"$6$rounds=1000$s$7XD\""},
        {"'x'.crypt(\"$6$rounds=1000$s$\\0$2b$31$\")[0, 20]", "\"$6$rounds=1000$s$7XD\""},
        {"'x'.crypt('$6$rounds=999$s$')", "\"*0\""},
        {"'x'.crypt('a')", "ArgumentError: salt too short (need >=2 bytes)"},
        {"\"x\\0\".crypt('ab')", "ArgumentError: string contains null byte"},
        {"'x'.crypt(1)", "TypeError: no implicit conversion of Integer into String"},
    });
}

// The alarm is how the scheduler preempts and stops Ruby code. No way to Ruby's trap takes it, whatever names the
// signal, and the other signals are trapped as Ruby traps them.
TEST(Tessarine, NoWayToTheTrapTakesTheAlarm) {
    constexpr const char* RESERVED = "ArgumentError: can't trap reserved signal: SIGALRM";
    expect_outcomes({
        {"trap('ALRM') {}", RESERVED},
        {"trap(:SIGALRM, 'IGNORE')", RESERVED},
        {"Signal.trap(14, 'DEFAULT')", RESERVED},
        {"Kernel.trap('SIGALRM') {}", RESERVED},
        {"Signal.method(:trap).super_method.call('ALRM') {}", RESERVED},
        {"Object.new.extend(Signal).__send__(:trap, 'ALRM') {}", RESERVED},
        {"Kernel.instance_method(:trap).bind_call(self, :ALRM) {}", RESERVED},
        {"o = Object.new; def o.to_str = (@read = @read.to_i + 1) == 1 ? 'ALRM' : 'INT'; trap(o) {}", RESERVED},
        {"o = Object.new; def o.to_str = (@read = @read.to_i + 1) == 1 ? 'INT' : 'ALRM'; trap(o, 'IGNORE'); "
         "trap('INT', 'DEFAULT')",
         "\"IGNORE\""},
        {"ObjectSpace.each_object(Method).select { _1.name == :trap }.map { (_1.call(:ALRM) {}) rescue $!.message }"
         ".uniq",
         "[\"can't trap reserved signal: SIGALRM\"]"},
        {"[trap(:INT) {}, trap('SIGINT', 'SYSTEM_DEFAULT').class]", "[\"DEFAULT\", Proc]"},
        {"trap(Object.new) {}", "ArgumentError: bad signal type Object"},
        {"trap('NOSUCH') {}", "ArgumentError: unsupported signal `SIGNOSUCH'"},
        {"trap('SEGV') {}", "ArgumentError: can't trap reserved signal: SIGSEGV"},
    });
}

// A host that only counts the finalizers that it is told are due.
struct FinalizerHost : Tessarine::Host {
    Verdict alarm() override { return Verdict::CONTINUE; }
    void pause() override {}
    bool on_task_fiber() const override { return false; }
    Tessarine::FiberOwner owner_of(Tessarine::Raw) const override { return Tessarine::FiberOwner::NONE; }
    bool in_interpreted_task() const override { return false; }
    void printed(size_t) override {}
    void enter_interpreter() override {}
    void leave_interpreter() override {}
    bool back_from_system(bool) override { return false; }
    void finalizer_due() noexcept override { ++due; }
    void undo_due(Tessarine::ProgramOwner::Kept) noexcept override {}

    int due = 0;
};

// A host whose first alarm after the code calls Stack.runs_out is told that the task, going on from its pause, has no
// stack pages to go on with there, as Fiber::yield tells it. An alarm that lands earlier, while the code is parsed or
// compiled, goes on: the code has not yet reached the clause that it tests.
struct NoStackToGoOnHost : FinalizerHost {
    Verdict alarm() override {
        if (armed && ++alarms == 1)
            throw Error("NoMemoryError", "failed to allocate memory");
        return Verdict::CONTINUE;
    }

    static inline bool armed = false;
    int alarms = 0;
};

// Code that the alarm paused, told that its stack has no pages to go on with, is told NoMemoryError, and not stopped:
// inside a clause that handles an earlier NoMemoryError too, where the native code paused has no stack to go on with.
TEST(Tessarine, CodeToldAtAnAlarmThatItsStackHasNoPagesIsToldNoMemoryError) {
    FakeMachine machine;
    NoStackToGoOnHost host;
    Tessarine::Host* const before = Tessarine::set_host(&host);
    const ScopeExit restore([&] { Tessarine::set_host(before); });
    Tessarine::Module("Stack").def("runs_out", [] { NoStackToGoOnHost::armed = true; });
    const ScopeExit disarm([] { NoStackToGoOnHost::armed = false; });
    const RealAlarms alarms;
    EXPECT_EQ(outcome("begin; Stack.runs_out; loop {}; rescue NoMemoryError => e; e.message; end"),
              "\"failed to allocate memory\"");
    EXPECT_GE(host.alarms, 1);
    host.alarms = 0;
    NoStackToGoOnHost::armed = false;
    EXPECT_EQ(outcome("begin; raise NoMemoryError; rescue NoMemoryError; Stack.runs_out; loop {}; end"),
              "NoMemoryError: failed to allocate memory");
}

// Ruby would run a finalizer where no alarm reaches it. Every way to its define_finalizer registers a stand-in, which
// Ruby runs and which only queues the program's callable; none can be given code of the program's to run there.
TEST(Tessarine, NoWayToDefineAFinalizerRunsItInsideTheCollection) {
    FinalizerHost host;
    Tessarine::Host* const before = Tessarine::set_host(&host);
    const ScopeExit restore([&] { Tessarine::set_host(before); });
    for (const char* way : {
             "ObjectSpace.define_finalizer(o, f)",
             "ObjectSpace.define_finalizer(o, &f)",
             "ObjectSpace.send(:define_finalizer, o, f)",
             "ObjectSpace.method(:define_finalizer).unbind.bind_call(ObjectSpace, o, f)",
             "Object.new.extend(ObjectSpace).__send__(:define_finalizer, o, f)",
             "ObjectSpace.instance_method(:define_finalizer).bind_call(self, o, f)",
             "$m = ObjectSpace.method(:define_finalizer); "
             "ObjectSpace.each_object(Method).select { _1.name == :define_finalizer }.each { _1.(o, f) }",
         }) {
        host.due = 0;
        Tessarine::eval(fmt::format("$ran = 0; f = ->(_) {{ $ran += 1 }}; 200.times {{ o = Object.new; {} }}; "
                                    "GC.start",
                                    way));
        EXPECT_EQ(outcome("$ran"), "0") << way;
        EXPECT_GT(host.due, 0) << way;
        while (Tessarine::run_finalizer(nullptr)) {
        }
        EXPECT_EQ(outcome("$ran"), std::to_string(host.due)) << way;
    }
    expect_outcomes({
        {"ObjectSpace.method(:define_finalizer).super_method", "nil"},
        {"f = proc {}; a = ObjectSpace.define_finalizer(o = Object.new, f); b = ObjectSpace.define_finalizer(o, f); "
         "[a == [0, f], a.frozen?, b[1].equal?(f)]",
         "[true, true, true]"},
        {"ObjectSpace.define_finalizer(1, proc {})", "ArgumentError: cannot define finalizer for Integer"},
        {"ObjectSpace.define_finalizer('a'.freeze, 2)", "FrozenError: can't modify frozen String: \"a\""},
        {"ObjectSpace.define_finalizer(Object.new, 2)",
         "ArgumentError: wrong type argument Integer (should be callable)"},
        {"ObjectSpace.define_finalizer(Object.new)", "ArgumentError: tried to create Proc object without a block"},
        {"ObjectSpace.define_finalizer(Object.new, proc {}, 3)",
         "ArgumentError: wrong number of arguments (given 3, expected 1..2)"},
        {"ObjectSpace.define_finalizer(Object.new, proc {}); "
         "ObjectSpace.each_object(Object).find { _1.class.frozen? && _1.respond_to?(:call) rescue false }",
         "nil"},
    });
}

// Each step of a program's task and each call of its live app puts its settings in force and Ruby's back: that must
// cost no memory, however often.
TEST(Tessarine, SettingsArePutInForceWithoutAllocating) {
    Tessarine::start();
    const Tessarine::Settings::InForce defaults = Tessarine::Settings::defaults();
    for (const char* setting :
         {"$, = '!'", "$; = 'b'", "$/ = 'z'", "$\\ = 'Q'", "$DEBUG = true", "$VERBOSE = true", "$0 = 'set'",
          "Encoding.default_external = Encoding::US_ASCII", "Encoding.default_internal = Encoding::ASCII_8BIT",
          "Warning[:deprecated] = true", "GC.disable", "GC.stress = true", "$stdin = Object.new"}) {
        Tessarine::eval(setting);
        const Tessarine::Settings::InForce set = Tessarine::Settings::in_force();
        Tessarine::Settings::put_in_force(defaults);
        ASSERT_NE(set, defaults) << setting;
        const size_t before = __sanitizer_get_current_allocated_bytes();
        for (int swap = 0; swap < 100'000; ++swap) {
            Tessarine::Settings::put_in_force(set);
            Tessarine::Settings::put_in_force(defaults);
        }
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 1000) << setting;
    }
}

TEST(Tessarine, SessionsKeepTheirOwnLocalsAndUnfinishedInput) {
    const Tessarine::Session session, other;
    const Cases conversation = {
        {"a = 20", "=> 20\nts> "},
        {"", "ts> "},
        {"def twice(n)", "ts* "},
        {"  n * 2 end", "=> :twice\nts> "},
        {"'open", "ts* "},
        {"'", "=> \"open\\n\"\nts> "},
        {"twice(a) / 0", "divided by 0 (ZeroDivisionError)\nts> "},
        {"__LINE__", "=> 8\nts> "},
    };
    for (const auto& [line, reply] : conversation)
        EXPECT_EQ(session.feed(line), reply) << line;
    EXPECT_TRUE(session.feed("end")->ends_with("(SyntaxError)\nts> "));
    EXPECT_EQ(other.feed("defined?(a)"), "=> nil\nts> ");
    EXPECT_EQ(session.feed("exit"), std::nullopt);
    EXPECT_EQ(session.feed("1"), std::nullopt);
}

// A program's methods, procs and frames are read again from its lines, as Ruby reads again the file that it ran;
// what it evaluates itself, and what the system evaluates, keeps its lines only as RubyVM.keep_script_lines says.
TEST(Tessarine, AProgramsSyntaxTreesAreReadFromItsOwnLines) {
    const auto program = [](std::string_view source) {
        std::string shown;
        const auto failure = attempt([&] { shown = Tessarine::run_script(source, "mine.rb").inspect(); });
        return failure ? failure->describe() : shown;
    };
    const Cases cases = {
        {"def foo; end; RubyVM::AbstractSyntaxTree.of(method(:foo)).type", ":SCOPE"},
        {"\n\nRubyVM::AbstractSyntaxTree.of(proc { 1 + 2 }, keep_script_lines: true).source", "\"{ 1 + 2 }\""},
        {"\nRubyVM::AbstractSyntaxTree.of(caller_locations(0, 1).first).first_lineno", "2"},
        {"eval('def baz; end'); RubyVM::AbstractSyntaxTree.of(method(:baz))",
         "ArgumentError: cannot get AST for method defined in eval"},
        {"RubyVM.keep_script_lines = true; eval('def kept; end'); RubyVM.keep_script_lines = false; "
         "RubyVM::AbstractSyntaxTree.of(method(:kept)).type",
         ":SCOPE"},
        {"RubyVM.keep_script_lines", "false"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(program(source), expected) << source;
    EXPECT_EQ(outcome("def qux; end; RubyVM::AbstractSyntaxTree.of(method(:qux))"),
              "ArgumentError: cannot get AST for method defined in eval");
}

TEST(Fiber, FailuresReachTheResumerAndUnwindingRunsDestructors) {
    Fiber failing([] {
        Fiber::yield();
        throw RangeError("too far");
    });
    failing.resume();
    EXPECT_EQ(attempt([&] { failing.resume(); })->describe(), "RangeError: too far");
    EXPECT_EQ(attempt([&] { failing.resume(); })->class_name(), "FiberError");

    bool destroyed = false;
    Fiber endless([&] {
        const ScopeExit note([&] { destroyed = true; });
        while (!attempt(Fiber::yield))
            Tessarine::eval("$stolen = Fiber.current");
    });
    endless.resume();
    endless.resume();
    Tessarine::eval("$stolen.resume; $stolen.raise");
    EXPECT_FALSE(destroyed);
    endless.unwind();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(endless.alive());
}

// A mutex points at the fiber that locked it, and every fiber keeps what it locks on the one list of the thread that
// all tasks share. So what a fiber leaves locked is unlocked as it ends, or as it is collected before it ends, and a
// lock that a fiber left waits for no one; what the other fibers hold stays theirs.
TEST(Fiber, WhatAFiberLeavesLockedIsUnlockedAsItEndsOrIsCollected) {
    expect_outcomes({
        {"$kept = []; 100.times { m = Mutex.new; Fiber.new { m.lock }.resume; $kept << m }; GC.start; "
         "$kept.first.lock; [$kept.count(&:locked?), $kept.first.owned?]",
         "[1, true]"},
        {"m = Mutex.new; (Fiber.new { m.lock; raise 'x' }.resume rescue nil); m.locked?", "false"},
        // Suspended, by Fiber.yield and by an Enumerator, collected, and then the mutexes after them.
        {"$kept = Array.new(50) { [Mutex.new, Mutex.new] }; $kept.each { |a, b| Fiber.new { a.lock; Fiber.yield "
         "}.resume; Enumerator.new { |y| b.lock; y << 1 }.next }; GC.start; left = $kept.flatten.count(&:locked?); "
         "$kept = nil; GC.start; left < 100",
         "true"},
        {"own = Mutex.new; own.lock; held = Mutex.new; f = Fiber.new { held.lock; Fiber.yield; held.owned? }; "
         "f.resume; Fiber.new { Mutex.new.lock }.resume; GC.start; [own.owned?, held.locked?, f.resume, "
         "own.unlock.locked?]",
         "[true, true, true, false]"},
    });
}

// The mutexes that the ends of fibers have walked, to unlock what each left locked (scripts/ruby-patches/).
extern "C" size_t rb_fiber_ends_mutexes_walked;

// How many mutexes the ends of the fibers that the source makes walk.
size_t walked_by(const char* source) {
    const size_t before = rb_fiber_ends_mutexes_walked;
    Tessarine::eval(source);
    return rb_fiber_ends_mutexes_walked - before;
}

// Every task's fibers are fibers of the one thread, which another program's locks may fill. A fiber that ends, or is
// collected before it ends, walks only what it locked itself: fibers that end in every way walk no more with 400,000
// locks held besides, and what they left is unlocked all the same while the locks held stay held.
TEST(Fiber, AFibersEndAndCollectionCostWhatItLockedNotWhatTheThreadHolds) {
    const struct {
        const char* ending;
        const char* fiber;
        // What each fiber locks.
        size_t locks;
    } endings[] = {
        {"returns having locked nothing", "Fiber.new { }.resume", 0},
        {"returns", "Fiber.new { $left << (m = Mutex.new); m.lock; Mutex.new.lock }.resume", 2},
        {"raises", "(Fiber.new { $left << (m = Mutex.new); m.lock; raise 'x' }.resume rescue nil)", 1},
        {"is collected suspended", "Fiber.new { $left << (m = Mutex.new); m.lock; Fiber.yield }.resume", 1},
        {"is an enumerator collected", "Enumerator.new { |y| $left << (m = Mutex.new); m.lock; y << 1 }.next", 1},
    };
    for (const auto& [ending, fiber, locks] : endings) {
        SCOPED_TRACE(ending);
        const std::string batch = std::string("$left = []; 1000.times { ") + fiber + " }; GC.start; GC.start";
        const size_t alone = walked_by(batch.c_str());
        Tessarine::eval("$held = Array.new(400_000) { m = Mutex.new; m.lock; m }");
        const size_t beside = walked_by(batch.c_str());
        // The last few may be still seen on the stack, which the collector reads too, and are collected later.
        EXPECT_EQ(outcome("[$left.count(&:locked?) < 10, $held.count(&:owned?)]"), "[true, 400000]");
        Tessarine::eval("$held.reverse_each(&:unlock); $held = $left = nil; GC.start");
        for (const size_t walked : {alone, beside})
            EXPECT_LE(walked, 2 * 1000 * locks);
        EXPECT_GE(alone + beside, 2 * (1000 - 10) * locks);
    }
}

// How long it takes to run the source once, at best of a few runs.
double seconds_of(const char* source) {
    auto best = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        const auto started = std::chrono::steady_clock::now();
        Tessarine::eval(source);
        best = std::min(best, std::chrono::steady_clock::now() - started);
    }
    return std::chrono::duration<double>(best).count();
}

// Fails the test, rather than let it wait for ever, when what it watches has not ended within a minute.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([this, what] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::minutes(1), [&] { return done_; })) {
                  ADD_FAILURE() << what << " waited for ever";
                  std::fflush(stdout);
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}

    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// A wait that nothing can end (the one thread asleep, and no fiber that holds what it waits for able to run) raises
// Ruby's deadlock error, every one after the first as the first: whether the error before was rescued or not, and
// whichever fiber waits. One that is not told so would wait for ever, with every task, which share the one thread, held
// up.
TEST(Fiber, EveryWaitThatCannotEndIsToldSoAfterADeadlockToo) {
    const Watchdog watchdog("a wait that cannot end");
    const char* waits[] = {
        "Queue.new.pop",
        "Fiber.new { Queue.new.pop }.resume",
        "q = SizedQueue.new(1); q << 1; Fiber.new { q << 2 }.resume",
        "m = Mutex.new; Fiber.new { m.lock; Fiber.yield }.resume; m.lock",
        "m = Mutex.new; Fiber.new { m.lock; Fiber.yield }.resume; Fiber.new { m.synchronize { } }.resume",
        "m = Mutex.new; m.synchronize { ConditionVariable.new.wait(m) }",
        "Fiber.new { m = Mutex.new; m.synchronize { ConditionVariable.new.wait(m) } }.resume",
        "Fiber.new { m = Mutex.new; m.synchronize { m.sleep } }.resume",
    };
    for (int round = 0; round < 3; ++round)
        for (const char* wait : waits) {
            EXPECT_TRUE(outcome(wait).starts_with("fatal: No live threads left. Deadlock?")) << wait;
            EXPECT_EQ(
                outcome((std::string("begin; ") + wait + "; rescue Exception => e; e.class.inspect; end").c_str()),
                "\"fatal\"")
                << wait;
        }
    // Told at once: the one thread has no other to wait for.
    EXPECT_LT(seconds_of("m = Mutex.new; Fiber.new { m.lock; Fiber.yield }.resume; "
                         "20.times { begin; m.lock; rescue Exception; end }"),
              1);
    // And the thread is left as it was: running, with no lock that waits for it.
    expect_outcomes({
        {"[Thread.current.status, Thread.current.stop?, (m = Mutex.new).lock.owned?, m.unlock.locked?]",
         "[\"run\", false, true, false]"},
        {"q = Queue.new; Fiber.new { q << 1 }.resume; q.pop", "1"},
    });
}

} // namespace

namespace {

// How many more allocations succeed once Ruby calls the `fail` of a module that failing_module() made.
size_t successes = 0;

// Starts the interpreter with too little memory for a collection to take the reserve back, and gives Ruby a module
// whose `fail` has the three allocations after so many more fail, and whose `stop` lets them succeed again.
Tessarine::Module failing_module(FakeMachine& machine, const char* name) {
    Tessarine::start();
    machine.memory.used_bytes = machine.memory.total_bytes - 3 * MIB;
    return Tessarine::Module(name)
        .def("fail", [] { MemoryReserve::fail_after(successes, 0, SIZE_MAX, 3); })
        .def("stop", [] { return MemoryReserve::stop_failing(); });
}

// The source's value as Ruby shows it, or its failure, with the reserve given up first, so that what fails in the
// source finds no memory to fall back on.
std::string outcome_without_the_reserve(const char* source) {
    MemoryReserve::fail_after(0);
    void* volatile drawn = std::malloc(100);
    std::free(drawn);
    MemoryReserve::stop_failing();
    const std::string shown = outcome(source);
    MemoryReserve::stop_failing();
    return shown;
}

} // namespace

// A fiber that transfers is marked as in the middle of one, so that no task is made of it whose first step would fail,
// with the memory running out at each allocation in turn, for it and for those that Ruby makes again after collecting
// (the reserve given up already): the transfer is refused with
// NoMemoryError, or it goes and the fiber is marked.
TEST(Tessarine, AFiberIsMarkedInATransferWhereverTheMemoryRunsOut) {
    FakeMachine machine;
    failing_module(machine, "Transfers").def("adoptable", [](const Tessarine::Value& fiber) {
        return !Tessarine::refusal(fiber.raw(), Tessarine::Entry::ADOPT);
    });
    // On a fiber of its own, since the one that the interpreter started on is the system's.
    constexpr const char* TRANSFERS = R"(
        Fiber.new do
          main = Fiber.current
          x = Fiber.new do
            Transfers.fail
            main.transfer
          rescue NoMemoryError
            main.transfer :refused
          end
          went = x.transfer
          [went, Transfers.adoptable(x), Transfers.stop]
        end.resume)";
    bool failed = true;
    for (successes = 0; failed && successes < 1000; ++successes) {
        const std::string shown = outcome_without_the_reserve(TRANSFERS);
        ASSERT_TRUE(shown.starts_with("[")) << "after " << successes << " allocations: " << shown;
        EXPECT_TRUE(shown.starts_with("[nil, false, ") || shown.starts_with("[:refused, false, "))
            << "after " << successes << " allocations: " << shown;
        failed = !shown.ends_with("false]");
    }
}

// A stack overflow whose backtrace finds no memory, at each of its allocations in turn, still raises SystemStackError:
// with a whole backtrace, one of the innermost frames, or none, as memory allows; never NoMemoryError, in Ruby's own
// stack or the machine's. Each is run once first, so that its calls have what they keep of their methods.
TEST(Tessarine, AnOverflowWhoseBacktraceFindsNoMemoryIsStillTooDeep) {
    FakeMachine machine;
    failing_module(machine, "Overflows");
    EXPECT_EQ(outcome(R"(def down = down
        def deeper(n) = [1].each { deeper(n + 1) }
        def told(failing)
          Overflows.fail if failing
          yield
        rescue SystemStackError => e
          Overflows.stop
          [e.class, e.backtrace&.size]
        end
        [told(false) { down }, told(false) { deeper(0) }].map(&:first))"),
              "[SystemStackError, SystemStackError]");
    for (const char* deep : {"told(true) { down }", "told(true) { deeper(0) }"}) {
        for (successes = 0; successes < 12; ++successes) {
            const std::string shown = outcome_without_the_reserve(deep);
            EXPECT_TRUE(shown.starts_with("[SystemStackError, ") && shown.ends_with("]"))
                << deep << " after " << successes << " allocations: " << shown;
        }
    }
}

// Memory running out inside one long native call, at its allocations in turn and for good (the reserve given up
// already), raises NoMemoryError in the code, or the call answers; and the collector's heap is whole either way. A
// collection is under way as the call begins, marking objects that refer to tens of thousands of others, and the
// memory for its marking runs out with the rest.
TEST(Tessarine, MemoryRunningOutInsideANativeCallLeavesTheHeapWhole) {
    FakeMachine machine;
    Tessarine::start();
    machine.memory.used_bytes = machine.memory.total_bytes - 3 * MIB;
    Tessarine::Module("Edge").def("fail_for_good", [] { MemoryReserve::fail_after(successes); });
    EXPECT_EQ(outcome("$kept = Array.new(60_000) { |i| [i.to_s] }; $dumped = Marshal.dump($kept[0, 3_000]); nil"),
              "nil");
    const Cases calls = {
        {"('a ' * 3_000).split.size", "3000"},
        {"('ab' * 3_000).scan(/a/).size", "3000"},
        {"('ab' * 3_000).gsub('a', 'c').count('c')", "3000"},
        {"([[1], 'x'] * 3_000).size", "6000"},
        {"Array.new(3_000) { |i| i % 256 }.pack('C*').size", "3000"},
        {"('ab' * 3_000).unpack('a1' * 3_000).size", "3000"},
        {"('\u00e9' * 3_000).encode('UTF-16LE').bytesize", "6000"},
        {"Marshal.load($dumped).size", "3000"},
        {"s = +''; 3_000.times { |i| s << i.to_s }; s.size", "10890"},
        {"a = []; 3_000.times { |i| a << i.to_s }; a.size", "3000"},
    };
    for (const auto& [call, answer] : calls) {
        // With no memory at all, even the rescue clause may raise it again.
        const std::string guarded =
            std::string("GC.start(immediate_mark: false, immediate_sweep: false); begin; Edge.fail_for_good; ") + call +
            "; rescue NoMemoryError; end";
        std::string shown;
        // Every allocation of the first hundred in turn, and then more and more sparsely.
        for (successes = 0; shown != answer && successes < 100'000; successes += 1 + successes / 100) {
            shown = outcome_without_the_reserve(guarded.c_str());
            ASSERT_TRUE(shown == answer || shown == "nil" || shown == "NoMemoryError: failed to allocate memory")
                << call << " after " << successes << ": " << shown;
            ASSERT_EQ(outcome("GC.start; GC.verify_internal_consistency; $kept.sum { _1[0].size }"), "288890")
                << call << " after " << successes;
        }
        EXPECT_EQ(shown, answer) << call;
    }
}

// Where memory is short for stacks and their pages below the running code are not there, code that would go deeper is
// told NoMemoryError within its next calls, as the stack is short of memory and not of depth, and an allocation that
// needs the collector, which does not start, is told NoMemoryError: each where Ruby can raise. Once memory is back, all
// goes on as before. The compiler checks the stack too, so the long split is called on a string made before; and so
// does a pattern's, whose nesting is made of text.
TEST(Tessarine, StacksWithNoPagesToGrowIntoAreToldWhereRubyCanRaise) {
    FakeMachine machine;
    Tessarine::start();
    const Tessarine::Value listed = Tessarine::eval("'x,' * 300_000");
    const auto split = [&] {
        std::string shown;
        const auto failure = attempt([&] { shown = Tessarine::call(listed, "split", ",").inspect().substr(0, 10); });
        return failure ? failure->describe() : shown;
    };
    const Tessarine::Value nested = Tessarine::eval("'(?:a|' * 100 + ')' * 100");
    const auto compiled = [&] {
        const auto failure = attempt([&] { Tessarine::call(Tessarine::eval("Regexp"), "new", nested); });
        return failure ? failure->describe() : "compiled";
    };
    machine.stack_memory_short = true;
    EXPECT_EQ(compiled(), "NoMemoryError: failed to allocate memory");
    EXPECT_EQ(outcome("Array.new(16) { }.size"), "NoMemoryError: failed to allocate memory");
    EXPECT_EQ(split(), "NoMemoryError: failed to allocate memory");
    machine.stack_memory_short = false;
    EXPECT_EQ(outcome("Array.new(16) { }.size"), "16");
    EXPECT_EQ(split(), R"(["x", "x",)");
    EXPECT_EQ(compiled(), "compiled");
}

// Code told that its stack has no pages to grow into goes out, though the alarm is due again each time a stack check is
// refused: the first frame that it leaves answers the alarm before it is left, and the call of the alarm's handler
// passes its stack check, which would tell the code so again there, for as long as the alarm came back.
TEST(Tessarine, CodeToldThatItIsTooDeepGoesOutThoughTheAlarmComesBackAtEachRefusal) {
    FakeMachine machine;
    Tessarine::start();
    EXPECT_EQ(outcome("def deep(n) = n == 0 ? :deep : [1].each { deep(n - 1) }; deep(50)"), "[1]");
    machine.stack_memory_short = true;
    machine.alarms_at_refusals = 1'000;
    EXPECT_EQ(outcome("deep(50)"), "NoMemoryError: failed to allocate memory");
    EXPECT_GT(machine.alarms_at_refusals, 990);
    machine.alarms_at_refusals = 0;
    machine.stack_memory_short = false;
    EXPECT_EQ(outcome("deep(50)"), "[1]");
}

// Where memory is short for stacks but can still spare their pages, a stack that has not grown so far before is given
// the pages below a check of calls, the compiler's among them: code of ordinary depth is not told it is too deep, and
// code that reaches the stack's depth limit is told SystemStackError, not NoMemoryError.
TEST(Tessarine, StacksAreGivenThePagesBelowAStackCheckWhileMemoryCanSpareThem) {
    FakeMachine machine;
    Tessarine::start();
    machine.stack_memory_short = machine.stack_pages_to_give = true;
    expect_outcomes({
        {"Array.new(16) { }.size", "16"},
        {"eval('[[[1]]]').flatten.size", "1"},
        {"def deeper(n) = [1].each { deeper(n + 1) }; deeper(0)", "SystemStackError: stack level too deep"},
    });
}

// Native code that walks nested data reaches no further below the last stack check that asked the machine, before the
// next one asks, than twice the room that a check of calls asks to be there, 16 KB, nor after the start of a collection
// further than the 64 KB that it takes: where memory is short for stacks, that is what stands between a walk and a page
// that is not there, and what the machine's reserve of stack pages is sized by.
TEST(Tessarine, NativeWalksOfDeepDataReachNoFurtherBelowAStackCheckThanTwiceTheRoomItAsks) {
    FakeMachine machine;
    Tessarine::start();
    EXPECT_EQ(outcome(R"R($deep = (1..2_000).inject([]) { |a, _| [a, 1] }
        $deeper = (1..2_000).inject({}) { |h, i| {i => h} }
        $again = (1..2_000).inject({}) { |h, i| {i => h} }
        $dumped = Marshal.dump((1..2_000).inject([]) { |a, _| [a] })
        $source = "[" * 1_000 + "]" * 1_000
        $list = (1..20_000).map { |i| (i * 7_919) % 20_011 }
        nil)R"),
              "nil");
    const Cases calls = {
        {"$deep.inspect.size", "10002"},
        {"$deep.join.size", "2000"},
        {"$deep.flatten(1_500).size", "1502"},
        {"$deep.hash.class", "Integer"},
        {"$deep == $deep.dup", "true"},
        {"$deeper == $again", "true"},
        {"$deeper.inspect.size", "14895"},
        {"Marshal.load($dumped).size", "1"},
        {"Marshal.dump($deep).size", "8004"},
        {"eval($source).size", "1"},
        {"('ab' * 5_000).match?(/\\A(?:a|b)*\\z/)", "true"},
        // Patterns nested deep: groups, alternations, lookarounds, quantified groups, quantifiers of quantifiers and
        // classes, each compiled and matched.
        {"Regexp.new('(' * 1_000 + 'a' + ')' * 1_000).match?('a')", "true"},
        {"Regexp.new('(?:b|' * 1_000 + 'a' + ')' * 1_000).match?('a')", "true"},
        {"Regexp.new('(?=' * 1_000 + 'a' + ')' * 1_000).match?('a')", "true"},
        {"Regexp.new('(?<=' * 1_000 + 'a' + ')' * 1_000) =~ 'a'", "1"},
        {"Regexp.new('(?:' * 1_000 + 'a' + ')+' * 1_000).match?('a')", "true"},
        {"Regexp.new('a' + '{1,2}' * 1_000).match?('a')", "true"},
        {"Regexp.new('[a' * 1_000 + ']' * 1_000).match?('a')", "true"},
        {"$list.sort { |a, b| a <=> b }.size", "20000"},
        {"$list.max(100) { |a, b| b <=> a }.size", "100"},
        {"GC.start(full_mark: true, immediate_sweep: true); $deep.size", "2"},
    };
    constexpr size_t ROOM_FOR_CALLS = 16 * KIB, ROOM_FOR_COLLECTIONS = 64 * KIB;
    machine.measures_stack_reach = true;
    for (const auto& [call, answer] : calls) {
        machine.stack_reach = {};
        EXPECT_EQ(outcome(call), answer) << call;
        // The stretch after the last check that asked ends here.
        HW::hw_stack_room(0, reinterpret_cast<Address>(__builtin_frame_address(0)), false);
        EXPECT_LE(machine.stack_reach[0], 2 * ROOM_FOR_CALLS) << call;
        EXPECT_LE(machine.stack_reach[1], ROOM_FOR_COLLECTIONS) << call;
    }
    machine.measures_stack_reach = false;
}

// A pattern nested past the parser's limit is a RegexpError, as in Ruby; one nested deeper than the stack allows
// before that, by quantifiers, which the limit does not count, is told SystemStackError, as Ruby tells it at the
// stack's end, and the next pattern compiles.
TEST(Tessarine, PatternsNestedTooDeepAreRefusedAsRubyRefusesThem) {
    FakeMachine machine;
    Tessarine::start();
    EXPECT_EQ(outcome(R"R(["(" * 100_000 + ")" * 100_000, "[" * 100_000 + "]" * 100_000, "a" + "{1,2}" * 200_000,
        "(?:a|" * 1_000 + ")" * 1_000].map { |s| begin; Regexp.new(s).class; rescue RegexpError, SystemStackError => e; e.class; end })R"),
              "[RegexpError, RegexpError, SystemStackError, Regexp]");
}

// Ruby divides numbers of more than 10,000 digits without its lock, and a signal stops the division between two steps
// so that the trap runs; the division goes on afterwards. Alarms come here as in the image, and every answer is the
// first one. The numbers are of one length, so that each division is one step and an alarm lands in the last one often.
TEST(Tessarine, LongDivisionsInterruptedByAlarmsAnswerAsUninterrupted) {
    FakeMachine machine;
    const RealAlarms alarms;
    EXPECT_EQ(outcome(R"(y = ("9" + "ab" * 40_001).to_i(16); x = ("f" + "cd" * 40_001).to_i(16)
ways = {"%" => -> { x % y }, "/" => -> { x / y }, "divmod" => -> { (-x).divmod(y) },
        "remainder" => -> { x.remainder(-y) }}
first = ways.transform_values(&:call)
wrong = Hash.new(0)
2_000.times { ways.each { |name, way| wrong[name] += 1 if way.() != first[name] } }
wrong)"),
              "{}");
    EXPECT_GT(machine.ticks, 50);
}

// Greatest common divisors, least common multiples, quotients as floats and Rationals of big integers reach the safe
// points of their divisions and multiplies, where the alarms come as in the image; every answer is the first one.
TEST(Tessarine, GcdsAndRationalsInterruptedByAlarmsAnswerAsUninterrupted) {
    FakeMachine machine;
    const RealAlarms alarms;
    EXPECT_EQ(outcome(R"(x = 3 ** 100 * 7 ** 3_000; y = 3 ** 100 * 5 ** 3_600; r = Rational(7 ** 2_700, 3 ** 4_782)
text = "#{x}/#{y}"
ways = {gcd: -> { x.gcd(y) }, lcm: -> { x.lcm(y) }, gcdlcm: -> { x.gcdlcm(y) }, fdiv: -> { (7 ** 2_700).fdiv(3 ** 4_782) },
        Rational: -> { Rational(x, y) }, of_a_string: -> { Rational(text.dup) }, plus: -> { r + Rational(1, 5 ** 3_300) },
        minus: -> { r - y }, times: -> { r * Rational(y, x) }, quo: -> { r.quo(Rational(x, y)) }, power: -> { r ** 3 },
        compared: -> { r <=> Rational(x, y) }, to_f: -> { r.to_f }, over: -> { r.fdiv(Rational(7, 3)) }}
first = ways.transform_values(&:call)
wrong = Hash.new(0)
15.times { ways.each { |name, way| wrong[name] += 1 if way.() != first[name] } }
[wrong, first[:gcd] == 3 ** 100, first[:Rational] == first[:of_a_string], first[:fdiv] == first[:to_f]])"),
              "[{}, true, true, true]");
    EXPECT_GT(machine.ticks, 50);
}

// Sorts and flattens of many elements reach a safe point between every few thousand comparisons or elements, where the
// alarms come as in the image; every answer is the first one, the order of equal elements kept as a stable sort keeps
// it. A sort! whose block raises halfway leaves its receiver sorted as far as it got, whatever the alarms.
TEST(Tessarine, LongSortsAndFlattensInterruptedByAlarmsAnswerAsUninterrupted) {
    FakeMachine machine;
    const RealAlarms alarms;
    EXPECT_EQ(outcome(R"(a = Array.new(100_000) { |i| i * 7919 % 100_000 }
s = a.map(&:to_s)
nested = Array.new(30_000) { [_1, [-_1, [_1.to_s]]] }
ways = {sort: -> { a.sort }, strings: -> { s.sort }, by: -> { s.sort_by(&:size) }, least: -> { s.min_by(30_000, &:size) },
        most: -> { a.max(30_000) }, sort!: -> { b = a.dup; b.sort! { |x, y| y <=> x }; b },
        flatten: -> { nested.flatten }, flatten!: -> { b = nested.dup; b.flatten!(2); b },
        raised: -> { b = a.dup; n = 0; b.sort! { |x, y| raise "out" if (n += 1) == 150_000; x <=> y } rescue b }}
first = ways.transform_values(&:call)
wrong = Hash.new(0)
5.times { ways.each { |name, way| wrong[name] += 1 if way.() != first[name] } }
[wrong, first[:sort] == (0...100_000).to_a, first[:by] == s.sort_by.with_index { |x, i| [x.size, i] },
 first[:flatten].size, first[:raised] != a && first[:raised].sort == first[:sort]])"),
              "[{}, true, true, 90000, true]");
    EXPECT_GT(machine.ticks, 50);
}

// A native call that allocates much reaches no safe point until it returns, and nothing else runs meanwhile. Under
// GC.stress it collects at each allocation only until the alarm comes; from the next safe point on, it collects at each
// again. Case mappings of a long string reach a safe point between two stretches, and answer as in one.
TEST(Tessarine, StressAndLongNativeCallsWaitForNoSafePointOnceTheAlarmHasCome) {
    FakeMachine machine;
    const RealAlarms alarms;
    EXPECT_EQ(outcome(R"(s = "a " * 4_000
GC.stress = true
before = GC.count
words = s.split.size
during = GC.count - before
3.times { [] }
after = GC.count - before - during
GC.stress = false
[words, during < 400, after >= 3])"),
              "[4000, true, true]");
    EXPECT_EQ(outcome(R"(n = 1 << 20; s = "\u0390a" * n
[s.upcase == "\u0390a".upcase * n, s.swapcase.bytesize, s.capitalize == "\u0399\u0308\u0301" + "a\u0390" * (n - 1) + "a"])"),
              "[true, 7340032, true]");
    // Conversions of more than a stretch, with characters, a line's end and the bytes of an error split between two; a
    // fallback that changes the string, and one that raises, which leaves the converter to the collector.
    expect_outcomes({
        {R"(s = "\u00e9a" * (3 << 18); [s.encode("UTF-16LE").encode("UTF-8") == s, s.encode("UTF-16BE").bytesize])",
         "[true, 3145728]"},
        {R"(("a\r\n\r\n" * (1 << 18)).encode(universal_newline: true) == "a\n\n" * (1 << 18))", "true"},
        {R"(("a" * (1 << 20) + "\xff").encode("UTF-16LE"))", "Encoding::InvalidByteSequenceError: \"\\xFF\" on UTF-8"},
        {R"(("a" * ((1 << 18) - 1) + "\u00e9\xff").encode("UTF-16LE", invalid: :replace).bytesize)", "524290"},
        {R"(("\u00e9" * (1 << 19) + "\u3042").encode("ISO-8859-1", fallback: {"\u3042" => "?"})[-2..])", "\"\\xE9?\""},
        {R"(s = "\u00e9" * (1 << 19) + "\u3042"; s.encode("ISO-8859-1", fallback: -> c { s << "x" * 99; "?" }).size)",
         "524289"},
        {R"(("\u00e9" * (1 << 19) + "\u3042").encode("ISO-8859-1", fallback: -> c { raise "none for #{c}" }))",
         "RuntimeError: none for \u3042"},
    });
}

// A wait that cannot end, with the memory running out at each allocation in turn while its deadlock error is made,
// raises NoMemoryError or that error, and leaves the thread running: the next such wait is told so as the first was.
TEST(Tessarine, AWaitThatCannotEndIsToldSoWhereverTheMemoryRunsOut) {
    FakeMachine machine;
    failing_module(machine, "Waits");
    constexpr const char* WAIT = R"(
        Fiber.new do
          Waits.fail
          Queue.new.pop
        rescue Exception => e
          Waits.stop
          [e.class.inspect, Thread.current.status]
        end.resume)";
    const Watchdog watchdog("a wait after one that ran out of memory");
    std::string shown;
    for (successes = 0; shown != "[\"fatal\", \"run\"]" && successes < 1000; ++successes) {
        shown = outcome_without_the_reserve(WAIT);
        EXPECT_TRUE(shown == "[\"NoMemoryError\", \"run\"]" || shown == "[\"fatal\", \"run\"]")
            << "after " << successes << " allocations: " << shown;
        EXPECT_TRUE(outcome("Fiber.new { Queue.new.pop }.resume").starts_with("fatal: No live threads left. Deadlock?"))
            << "after " << successes << " allocations";
    }
    EXPECT_EQ(shown, "[\"fatal\", \"run\"]");
}

// Making the deadlock error calls methods of the exception that a program may have redefined, which may wait
// themselves, or be preempted while other tasks wait: they run with the thread awake and no sleeper, and the wait
// outside them is still told so. Thread#inspect, which the error's account of the threads shows, is not called.
// (Last of all, since what the table prepends stays.)
TEST(Fiber, AWaitThatCannotEndIsToldSoWhateverAProgramMadeOfTheErrorsMethods) {
    const Watchdog watchdog("a wait inside the making of the deadlock error");
    // Each way, its wait inside, and what that wait was told.
    const std::tuple<const char*, const char*, const char*> ways[] = {
        {":inspect", "Thread.prepend(Module.new { def inspect = (wait_once(:inspect); super) })", "nil"},
        {":exception",
         "Exception.singleton_class.prepend(Module.new { def exception(*) = (wait_once(:exception); super) })",
         "\"fatal\""},
        {":initialize", "Exception.prepend(Module.new { def initialize(*) = (wait_once(:initialize); super) })",
         "\"fatal\""},
    };
    Tessarine::eval("def wait_once(way) = $once == way && ($once = nil; $inner = begin; Queue.new.pop; "
                    "rescue Exception => e; e.class.inspect; end)");
    for (const auto& [way, redefinition, inner] : ways) {
        Tessarine::eval(redefinition);
        EXPECT_TRUE(
            outcome((std::string("$once = ") + way + "; $inner = nil; Fiber.new { Queue.new.pop }.resume").c_str())
                .starts_with("fatal: No live threads left. Deadlock?"))
            << redefinition;
        EXPECT_EQ(outcome("$once = nil; [$inner, Thread.current.status]"), std::string("[") + inner + ", \"run\"]")
            << redefinition;
        EXPECT_EQ(outcome("begin; Queue.new.pop; rescue Exception => e; [e.class.inspect, Thread.current.status]; end"),
                  "[\"fatal\", \"run\"]")
            << redefinition;
    }
}
