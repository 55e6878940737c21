/*
 * Ruby code is evaluated against the native classes and modules that Bindings::install provides,
 * on a test desktop with one live app in its window. The first test compares what short programs
 * return with the text that Ruby's inspect gives. The other two find methods by reflection and
 * call them with unsuitable arguments, where surviving is the result and a count of calls proves
 * that the search found something. They share one interpreter and its globals, so the fixture sets
 * up $key and $mouse before any code uses them.
 */
#include <gtest/gtest.h>

#include "lib/base/scope_exit.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/live_app.h"
#include "lib/live/live_code.h"
#include "lib/ruby/tessarine.h"
#include "lib/system/velmar.h"
#include "tests/support/desktop/live_app_build.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

class BindingsTest : public testing::Test {
protected:
    // The app's handlers keep the last event in the globals. After the typed x and the click, $key
    // is that key and $mouse is the release at 3,4, since a click ends with the button going up;
    // the tests below use both as ready-made objects.
    BindingsTest() {
        share_globals({"$key", "$mouse"});
        Bindings::install();
        desktop.show(
            build_live_app("class Subject < App\ndef key(e) = $key = e\ndef mouse(e) = $mouse = e\nend", "s.rb"));
        desktop.type("x");
        desktop.click({3, 4});
    }

    TestDesktop desktop{{.screen = {800, 600}}};
};

// With GC.stress on, the collector runs at nearly every chance, so an object that native code
// holds without the collector's knowledge is lost at once and not once in a thousand runs. The
// large numbers check that coordinates are worked out in 64 bits or clamped: a circle around 2**40
// + 60 with radius 2**40 has its left edge at column 60, so 80,50 is lit and 30,50 is not.
TEST_F(BindingsTest, AnswerInRubysTermsUnderCollectorStress) {
    // Some results by hand: a gradient from -2**40 over 2**42 rows is a quarter through at row 0,
    // and 255 / 4 gives 63. Text that starts beyond the right edge returns its own x, so 2**62 + 5
    // comes back unchanged and 2**64 as the largest 64-bit number, 2**63 - 1. A corner radius of 6
    // in a box 10 wide asks for an inner range from 6 to 4, which is the ArgumentError. A task
    // keeps the sink that was set when it was adopted, although stdout_sink is nil by the time it
    // is read.
    const std::pair<const char*, const char*> cases[] = {
        {"c = Canvas.new(4, 2); c.fill(1.9, 0, 1, 1, Theme::BLUE); c.px[-1] = 7; [c.get(1, 0), c.px.to_a.last]",
         "[4283210495, 7]"},
        {"c = Canvas.new(2, 1); c.blit(Canvas.new(2, 1, 5), 0, 0, w: 1); c.px.to_a", "[5, 0]"},
        {"Canvas.new(99, 20).text(0, 0, 42, Theme::TEXT, Gfx::MONO)", "16"},
        {"Canvas.new(1, 1).px[1] rescue $!", "#<IndexError: index 1 outside of 1 pixels>"},
        {"Canvas.new(1, 1).draw(3, 0, 0) rescue $!", "#<TypeError: wrong argument type Integer (expected Canvas)>"},
        {"Canvas.new(1, 1).circle(0, 0, Float::INFINITY, 0) rescue $!.class", "RangeError"},
        {"Velmar.wm.windows.map(&:app) + [Velmar.wm.focused == Velmar.wm.windows[0]]", "[#<LiveApp s.rb>, true]"},
        {"f = Velmar.files; f['a'] = 12; [f['a'], f.delete('a'), f['a'], f.read('a')]", R"(["12", "12", nil, ""])"},
        {"f = Velmar.files; f['a'] = 'x'; f.rename('a', 'b'); [f['a'], f.delete('b')]", R"([nil, "x"])"},
        {"[$key, $mouse, Clock.date, UI.wrap('ab cd', 3).size]",
         "[#<KeyEvent x>, #<MouseEvent up 3,4>, [2026, 3, 14], 2]"},
        {"Velmar.sched.respond_to?(:run) || Velmar.wm.respond_to?(:frame)", "false"},
        {"[Gfx.coverage(1, 1, 0, 0, 10, 10, 4), Gfx.coverage(-0.25, 5, 0, 0, 10, 10, 0), "
         "Gfx.nearest_inner(0, 0, 0, 0, 10, 10, 4), Gfx.nearest_inner(5.5, 2, 0, 0, 10, 10, 4.0)]",
         "[65, 63, [4, 4], [5.5, 4.0]]"},
        {"Gfx.coverage(0, 0, 0, 0, 10, 30, 6) rescue $!",
         "#<ArgumentError: min argument must be less than or equal to max argument>"},
        {"c = Canvas.new(4, 3); c.fill(-2**40, 0, 2**40 + 2, 1, 0xFF000007); c.fill(-2**40, 1, 2**41, 2**40, "
         "0xFF000009); c.fill(2**40, 0, 1, 1, 0xFFFFFFFF); c.fill(0, 0, 2**70, -2**70, 0xFFFFFFFF); "
         "c.text(2**80, 0.0, 'x', 0xFFFFFFFF); c.px.to_a.map { _1 & 0xFF }",
         "[7, 7, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9]"},
        {"c = Canvas.new(3, 3); c.fill(1, 1, 2**63, 2**63, 0xFF000005); c.px.to_a.map { _1 & 0xFF }",
         "[0, 0, 0, 0, 5, 5, 0, 5, 5]"},
        {"c = Canvas.new(100, 100); lit = ->(*at) { at.map { |x, y| c.get(x, y) & 0xFF }.tap { c.clear(0) } }; "
         "c.line(0, 0, 2**40, 2**39, 0xFFFFFFFF); a = lit[[40, 20], [40, 40]]; "
         "c.tri(0, 0, 2**40, 2**39, 2**40, 0, 0xFFFFFFFF); a += lit[[60, 20], [60, 40]]; "
         "c.circle(2**40 + 60, 50, 2**40, 0xFFFFFFFF); a += lit[[80, 50], [30, 50]]; "
         "c.line(0, 0, 2**62, 2**61, 0xFFFFFFFF); c.fill(-2**62, 0, 2**62 + 2, 1, 0xFFFFFFFF); "
         "a += lit[[40, 20], [40, 40], [1, 0], [2, 0]]; "
         "c.circle(2**61 + 60, 50, 2**61, 0xFFFFFFFF); c.rrect(40 - 2**62, 60, 2**62 + 20, 10, 3, 0xFFFFFFFF); "
         "a += lit[[80, 50], [30, 50], [50, 65], [50, 55]]; "
         "a + [c.text(2**40, 0, 'x', 0xFFFFFFFF), c.text(-2**62, 0, 'x', 0) - c.text(0, 0, 'x', 0), "
         "c.text_center(-2**40, 0, 2**41 + 40, 9, 'ab', 0) == c.text_center(-100, 0, 240, 9, 'ab', 0), "
         "c.text(2**62 + 5, 0, 'x', 0), c.text(2**64, 0, 'x', 0)]",
         "[255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 1099511627776, -4611686018427387904, true, "
         "4611686018427387909, "
         "9223372036854775807]"},
        {"c = Canvas.new(1, 1); c.grad(0, -2**40, 1, 2**42, 0xFF000000, 0xFFFFFFFF); v = c.get(0, 0) & 0xFF; "
         "c.grad(-2**61, 0, 2**63 - 1, 1, 0xFF000000, 0xFFFFFFFF, horizontal: true); "
         "[v, c.get(0, 0) & 0xFF, c.button(-2**40, 0, 2**41 + 60, 30, 'ab') - c.button(-100, 0, 260, 30, 'ab')]",
         "[63, 63, 0]"},
        {"s = Canvas.new(4, 4); s.fill(1, 0, 3, 4, 0xFFFFFFFF); far, near = Canvas.new(9, 9), Canvas.new(2, 2); "
         "far.scale(s, -2**40, -2**40, 2**42, 2**42); near.scale(s, 0, 0, 2, 2); "
         "[far.px.to_a.uniq == [near.get(0, 0)], near.get(0, 0) & 0xFF] + "
         "[Canvas.new(100, 60), Canvas.new(100, 60)].tap { |a, b| "
         "a.copy_area_round(Canvas.new(100, 60, 0xFFFFFFFF), 60 - 2**41, 30 - 2**40, 2**41, 2**41, 2**40); "
         "b.circle(60 - 2**40, 30, 2**40, 0xFFFFFFFF) }.map { _1.px.to_a }.uniq.map { _1[30 * 100 + 59] & 0xFF }",
         "[true, 127, 253]"},
        {"far, near = Canvas.new(100, 60, 0xFFFFFFFF), Canvas.new(100, 60, 0xFFFFFFFF); "
         "far.shadow(-2**40, 10, 2**40 + 30, 30, 2**40, 12, 200); near.shadow(-100, 10, 130, 30, 15, 12, 200); "
         "c = Canvas.new(1, 1, 0xFFFFFFFF); c.shadow(-2**41, 0, 2**41 - 2**30, 1, 0, 2**31 - 1, 200); "
         "[far.px.to_a == near.px.to_a, 255 - (c.get(0, 0) & 0xFF)]",
         "[true, 50]"},
        {"far, near = Canvas.new(100, 100), Canvas.new(100, 100); "
         "a = [UI.disabled_button(far, -2**40, 10, 2**41 + 60, 30, 'ab') - "
         "UI.disabled_button(near, -100, 10, 260, 30, 'ab')]; "
         "UI.scrollbar(far, 0, -2**40, 100, 2**41 + 100, 1, 1, 2); UI.scrollbar(near, 0, -100, 100, 300, 1, 1, 2); "
         "a << (far.px.to_a == near.px.to_a) << (near.get(94, 60) != 0); far.clear(0); "
         "UI.focus_ring(far, 58 - 2**41, 50 - 2**40, 2**41, 2**41, 2**40); "
         "a += [[59, 0], [59, 50], [59, 99], [58, 50], [60, 50]].map { |x, y| far.get(x, y) & 0xFF }; "
         "a += [UI.text_fit(far, 2**40, 0, 'abc', 2**40, 0), UI.text_fit(far, -2**62, 0, 'abc', 100, 0) + 2**62]; "
         "m, l = 2**63 - 1, -2**63; UI.focus_ring(far, l, l, m, m, m); UI.focus_ring(far, m, m, l, l, l); "
         "UI.scrollbar(far, m, l, m, m, 1, 1, 2); UI.scrollbar(far, l, m, l, l, 1, 1, 2); "
         "a + [UI.text_fit(far, 0, 0, 'abc', l, 0), UI.text_fit(far, m, l, 'abc', m, 0), "
         "UI.text_fit(far, l, m, 'abc', m, 0) - l, UI.disabled_button(far, l, m, m, l, 'ab'), "
         "UI.disabled_button(far, m, l, l, m, 'ab')]",
         "[0, true, true, 253, 253, 253, 1, 0, 1099511627776, 26, 14, 9223372036854775807, 26, "
         "-4611686018427387896, 4611686018427387894]"},
        {"[Gfx::CLOCK_TIME, Gfx::CLOCK_DATE, (Gfx.mobile = 1), Gfx.mobile?, Gfx.send(:mobile=, nil), Gfx.mobile?]",
         "[6, 7, 1, true, false, false]"},
        {"s = Velmar.sample('Probe'); same = s == Velmar.sample('Probe'); f = Velmar.forget_sample('Probe'); "
         "[same, s == f, f == Velmar.sample('Probe'), Velmar.forget_sample('Probe') == f, Velmar.forget_sample('?')]",
         "[true, true, false, false, nil]"},
        {"Velmar.stdout_sink = Velmar.wm.focused.app; pid = Velmar.sched.adopt('idle', Fiber.new { sleep }); "
         "Velmar.stdout_sink = nil; t = Velmar.sched.tasks.last; shown = [t.sink, t.stop_asked, t.alarms]; "
         "Velmar.sched.stop(pid); shown << t.stop_asked; Velmar.sched.kill(pid); shown",
         "[#<LiveApp s.rb>, false, 0, true]"},
    };
    // The cases about samples need an installed app named Probe. The maker returns a new object on
    // each call, so a sample that stays equal shows that it was kept, and one that differs after
    // forget_sample shows that it was made again.
    Velmar::set_installed_apps({"Probe"}, [](const std::string&) { return std::make_shared<ProbeApp>(); });
    Tessarine::eval("GC.stress = true");
    // The stress belongs to the interpreter that later tests use too, so it is switched off
    // however this scope is left.
    const ScopeExit relax([] { Tessarine::eval("GC.stress = false"); });
    for (const auto& [source, shown] : cases)
        EXPECT_EQ(Tessarine::eval(source).inspect(), shown) << source;
}

// The sanitizers do the judging. The arguments of the right count are found from the error that a wrong count raises.
TEST_F(BindingsTest, EveryMethodSurvivesWildArguments) {
    // Each method gets 60 calls, beginning with no arguments. From "given 0, expected 1..3" the
    // pattern takes 3, so optional arguments are passed as well; the message is read as bytes
    // because it may quote the invalid "text\xFF". Taking a random prefix of numbers favours the
    // small ones at its front. A canvas is often put first, where the drawing helpers of UI expect
    // one, and new gets 99 for 32_767, as a canvas of that side would ask for a thousand million
    // pixels. The fixed seed repeats the same draws.
    const auto calls = Tessarine::eval(R"ruby(
        window = Velmar.wm.focused
        canvas = Canvas.new(40, 30)
        numbers = [0, 1, -1, 7, 255, 32_767, -32_768, 2**31 - 1, -2**31, 2**32 - 1, 2**62, 2**64, 0.5, 1e300, 0.0 / 0,
                   -2**63, 2**63 - 1]
        others = [nil, true, "", "text\xFF", :name, [], [1, 2, 3, 4], {}, Object.new, canvas, window, window.app, $key, $mouse]
        task = Velmar.sched.adopt("idle", Fiber.new { sleep }) && Velmar.sched.tasks.last
        subjects = [canvas, canvas.px, $key, $mouse, Dice.new(1), task, window.app, window, Velmar.files, Velmar.sched,
                    Velmar.wm, Velmar, Gfx, Theme, UI, Clipboard, Clock, PCI, Serial, Canvas, Dice]
        random = Random.new(1)
        subjects.sum do |subject|
          own = subject.is_a?(Module) ? subject.singleton_methods(false) : subject.methods - Object.instance_methods
          (own - [:reboot]).sort.sum do |name|
            count = 0
            60.times do
              arguments = Array.new(count) { (random.rand(4) == 0 ? others : numbers.first(random.rand(numbers.size) + 1)).sample(random:) }
              arguments[0] = canvas if count > 0 && random.rand(4) == 0
              arguments.map! { _1 == 32_767 ? 99 : _1 } if name == :new
              subject.send(name, *arguments)
            rescue StandardError => e
              count = $1.to_i if e.message.b =~ /^wrong number.* (?:\d+\.\.)?(\d+)\)/
            end
          end
        end
    )ruby");
    // Each method adds 60, whether its calls return or raise, so the sum passes 10,000 from 167
    // methods on. A search that found too few would fail here and not pass unnoticed.
    EXPECT_GT(calls.as<int>(), 10'000);
    // The desktop runs on with whatever state the calls left in its windows, tasks and apps.
    desktop.advance(2);
}

// No object that ObjectSpace hands a program is the interpreter's own or a stand-in of the system's: the frozen
// callables that a program would find are none. And each native method that the system defines, on every object of its
// classes that ObjectSpace finds, or on its modules, is called with each kind of wrong argument: one too few or too
// many, nil, wrong types, and objects of another's. The sanitizers judge the calls; a Ruby exception is an answer.
TEST_F(BindingsTest, NoObjectThatObjectSpaceFindsEndsTheMachineWhenCalled) {
    // A finalizer is registered first, so that the search also covers what the system keeps for
    // one.
    Tessarine::eval("ObjectSpace.define_finalizer(Object.new, proc {})");
    // An object matches if it is frozen and call is its sole singleton method, or if its own class
    // defines call, as Proc does. The rescues pass over objects that do not answer the questions.
    EXPECT_EQ(Tessarine::eval(R"ruby(
        ObjectSpace.each_object(Object).select do |o|
          o.frozen? && ((o.singleton_methods == [:call] rescue false) || (o.class.instance_methods(false).include?(:call) rescue false))
        end.map { _1.class }
    )ruby")
                  .inspect(),
              "[]");
    // A negative arity -n - 1 stands for n required arguments, so -2 gives a least of 1 and calls
    // with 0, 1 and 2. The arguments rotate through one kind: with three values and two arguments
    // the calls get the first and second, the second and third, the third and first. The canvas
    // and the task are made before the search so that it has them to find, and what it finds
    // serves both as subjects and as the last kind of argument. Only a StandardError counts as an
    // answer; anything else ends the evaluation.
    const auto calls = Tessarine::eval(R"ruby(
        CLASSES = [App, Canvas, CapturedFrame, Dice, FileStore, KeyEvent, LiveApp, MouseEvent, NetOperation, Network,
                   PacketCapture, Pixels, Scheduler, Task, TcpConnection, UdpDatagram, UdpSocket, WM, Window]
        MODULES = [Clipboard, Clock, Gfx, PCI, Serial, Theme, UI, Velmar, IPv4, Tessarine]
        Canvas.new(3, 3)
        Velmar.sched.adopt("idle", Fiber.new { sleep })
        found = CLASSES.flat_map { |c| ObjectSpace.each_object(c).to_a }
        kinds = [[nil], ["text", :name, "ÿ".b], [1.5, -1, 2**70, 0.0 / 0], [[], {}, Object.new, -> {}, Class], found]
        subjects = found.map { [_1, _1.methods - Object.instance_methods] } +
                   MODULES.map { [_1, _1.singleton_methods(false)] } +
                   [[ObjectSpace, [:define_finalizer]], ["abc", [:crypt]], [Thread, [:handle_interrupt]],
                    [Thread.current, [:raise]]]
        subjects.sum do |subject, names|
          (names - %i[reboot pause]).sum do |name|
            arity = subject.method(name).arity
            least = arity.negative? ? -arity - 1 : arity
            [least - 1, least, least + 1].select { _1 >= 0 }.sum do |count|
              kinds.sum do |kind|
                kind.each_with_index.count do |_, at|
                  subject.send(name, *Array.new(count) { |i| kind[(at + i) % kind.size] })
                rescue StandardError
                  true
                end
              end
            end
          end
        end
    )ruby");
    // The count takes in calls that raised or returned something other than nil and false, so more
    // calls were made than it says.
    EXPECT_GT(calls.as<int>(), 5'000);
    desktop.advance(2);
}

} // namespace
