#include <fmt/format.h>
#include <gtest/gtest.h>

#include "lib/ruby/tessarine.h"
#include "lib/ruby/virtual_machine.h"
#include "tests/support/alone_in_this_process.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/unit/lib/ruby/rubys_own_fixture.h"

namespace {

// Notes, as the interpreter has started and before the system has defined anything, every method that each module and
// class defines itself and the line of its ancestors. Objects that the system may extend are given their singleton
// classes now, so that those are noted too.
constexpr const char* NOTE_RUBYS_OWN = R"(
  receivers = {}
  [STDOUT, STDERR, STDIN, ARGF, ENV, TOPLEVEL_BINDING.receiver].each { receivers[_1.singleton_class] = _1 }
  modules = ObjectSpace.each_object(Module).to_a
  modules.each { receivers[_1.singleton_class] = _1 unless _1.singleton_class? }
  own = ->(m) { m.instance_methods(false) + m.private_instance_methods(false) + m.protected_instance_methods(false) }
  noted = (modules + receivers.keys).uniq.to_h { |m| [m, [own[m].to_h { [_1, m.instance_method(_1)] }, m.ancestors]] }

  # Every method that the system has defined since over one of Ruby's, or beside them in one of Ruby's modules, or
  # that a module it has since put in the line of one of Ruby's ancestors brings, as [module, name, method].
  replaced = lambda do
    noted.flat_map do |m, (methods, ancestors)|
      own[m].filter_map { |name| [m, name, m.instance_method(name)] unless methods[name] == m.instance_method(name) } +
        (m.ancestors - ancestors).flat_map { |added| own[added].map { [m, _1, added.instance_method(_1)] } }
    end
  end
  $rubys_own = [receivers, replaced]
)";

// Each replacement is called on every kind of receiver it can be bound to, with none, one and two of every kind of
// value, with and without a block. Whatever it raises is an answer; only the end of the machine is not.
constexpr const char* CALL_EACH = R"(
  receivers = $rubys_own[0]
  values = {
    nil: -> { nil }, true: -> { true }, false: -> { false }, small: -> { 42 }, negative: -> { -7 },
    big: -> { 2**70 }, float: -> { 1.5 }, nan: -> { 0.0 / 0 }, symbol: -> { :sym },
    frozen: -> { Object.new.freeze }, singleton: -> { Object.new.tap { |o| def o.x = 1 } },
    basic: -> { BasicObject.new }, module: -> { Module.new }
  }
  # Instances of the classes whose methods are replaced, where none of the values above is one.
  samples = {
    String => -> { +"x" }, IO => -> { STDOUT }, Fiber => -> { Fiber.new { |*| } }, Thread => -> { Thread.current },
    Module => -> { Module.new }, Class => -> { Class.new }, Ractor => -> { Ractor.current },
    TracePoint => -> { TracePoint.new {} }, Encoding => -> { Encoding::UTF_8 }
  }
  # A wait for as long as it is asked is an answer too, and one that a table cannot wait for.
  waits = ->(name, arguments) {
    name == :sleep && (arguments.empty? || arguments.any? { Numeric === _1 && !(_1 <= 0) })
  }
  unreached = []
  calls = 0
  $rubys_own[1].call.each do |m, name, method|
    kinds =
      if m.singleton_class?
        receivers.key?(m) ? [-> { receivers[m] }] : []
      elsif m.instance_of?(Module)
        values.values
      else
        values.values.select { m === _1.call rescue false } + [samples[m]].compact
      end
    unreached << "#{m}##{name}" if kinds.empty?
    kinds.each do |receiver|
      [[], *values.values.map { [_1] }, *values.values.map { [_1, _1] }].each do |makers|
        [false, true].each do |with_block|
          arguments = makers.map(&:call)
          next if waits[name, arguments]
          calls += 1
          begin
            with_block ? method.bind_call(receiver.call, *arguments) { |*| } : method.bind_call(receiver.call, *arguments)
          rescue Exception
          ensure
            GC.stress = false
          end
        end
      end
    end
  end
  [unreached, $rubys_own[1].call.map { "#{_2}" }.uniq.sort, calls]
)";

std::string answer(std::string_view source) {
    std::string shown;
    const auto failure = attempt([&] { shown = Tessarine::eval(source).inspect(); });
    return failure ? failure->describe() : shown;
}

// Ruby's own are seen only where nothing has started the system yet in this process.
TEST(Replacements, EveryReplacementOfRubysMethodsTakesEveryKindOfValue) {
    if (!alone_in_this_process())
        return;
    Tessarine::start_virtual_machine();
    ASSERT_TRUE(evaluate_before_the_system(NOTE_RUBYS_OWN));

    // The table is as long as the list: it must hold what the system is known to replace.
    const std::string names = answer("$rubys_own[1].call.map { _2.to_s }.uniq.sort");
    for (const char* known : {"\"freeze\"", "\"crypt\"", "\"exit!\"", "\"trap\"", "\"sleep\"", "\"srand\"",
                              "\"resume\"", "\"write\"", "\"yield\"", "\"kill\"", "\"lineno=\""})
        EXPECT_NE(names.find(known), std::string::npos) << known << " in " << names;

    const std::string outcome = answer(CALL_EACH);
    EXPECT_TRUE(outcome.starts_with("[[], [")) << outcome;
    EXPECT_EQ(answer("[nil.freeze, true.frozen?, Marshal.load(Marshal.dump([nil, 1]), :freeze.to_proc)]"),
              "[nil, true, [nil, 1]]");
}

// What the system keeps of the globals that a program may assign, and the globals that it refuses, take every value:
// each answers it as Ruby does, kept ("=" when read back as assigned, else the class read), raised, or refused, and is
// as before once assigned what it was.
TEST(Replacements, EveryGlobalThatTheSystemKeepsTakesEveryKindOfValue) {
    static constexpr std::pair<const char*, const char*> ANSWERS[] = {
        {"$0", "TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$PROGRAM_NAME",
         "TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        // Refused, but for what Ruby raises first.
        {"$.", "TypeError TypeError TypeError NotImplementedError RangeError NotImplementedError TypeError TypeError "
               "TypeError TypeError"},
        {"$-i", "NotImplementedError TypeError NotImplementedError TypeError TypeError TypeError TypeError TypeError "
                "TypeError TypeError"},
        {"$,", "= TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$;", "= TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$/", "= TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$\\", "= TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$DEBUG", "= = = = = = = = = ="},
        {"$VERBOSE", "= = = TrueClass TrueClass TrueClass TrueClass TrueClass TrueClass TrueClass"},
        {"$stdin", "= = = = = = = = = ="},
        {"$stdout",
         "TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
        {"$stderr",
         "TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError TypeError"},
    };
    for (const auto& [name, answers] : ANSWERS) {
        SCOPED_TRACE(name);
        EXPECT_EQ(answer(fmt::format(R"(
          values = [nil, true, false, 42, 2**70, 1.5, :sym, Object.new.freeze, Object.new.tap {{ |o| def o.x = 1 }},
                    BasicObject.new]
          before = {0}
          answers = values.map do |value|
            {0} = value
            {0}.equal?(value) ? "=" : {0}.class.to_s
          rescue Exception => error
            error.class.to_s
          ensure
            begin; {0} = before; rescue Exception; end
          end
          [answers.join(" "), {0} == before]
        )",
                                     name)),
                  fmt::format("[\"{}\", true]", answers));
    }
}

} // namespace
