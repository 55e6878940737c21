#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "lib/base/scope_exit.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/sched/scheduler.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/failing_new/failing_new.h"
#include "tests/support/machine/allocations.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/machine/real_alarms.h"
#include "tests/unit/lib/ruby/interrupt_queue_fixture.h"

// The sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// The C library's own, past the memory reserve, as the sanitizer's new would allocate.
extern "C" void* __real_malloc(size_t bytes);

namespace {

[[maybe_unused]] const bool past_the_reserve = [] {
    FailingNew::allocate = __real_malloc;
    return true;
}();

// Rings the alarm, so many times, once every key is typed, on the task's own fiber.
int rings = 0;
const std::vector<Ticks>* typing = nullptr;

void ring() {
    if (rings > 0 && typing && typing->empty() && Tessarine::in_place_of_task_fiber())
        --rings, std::raise(SIGALRM);
}

// Rings the alarm as the stack of a fiber that has ended is given back, once every key is typed, and then at each of so
// many allocations after it. In the image, giving a stack back takes the kernel long enough for the timer's tick to
// land there: after the fiber's last look for alarms, and before its resumer's. More ticks land in the code after it.
int rings_after_a_stack = 0;
int rings_at_allocations = 0;

void ring_at_allocations(int count) {
    [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) {
            if (rings_at_allocations > 0)
                --rings_at_allocations, std::raise(SIGALRM);
        },
        [](const volatile void*) {});
    rings_at_allocations = count;
}

} // namespace

// The interpreter gives the stack of a fiber that has ended back to the kernel through this, in the resumer's switch
// and before the resumer looks for alarms.
extern "C" int madvise(void* address, size_t length, int advice) noexcept {
    if (rings_after_a_stack > 0 && typing && typing->empty()) {
        std::raise(SIGALRM);
        ring_at_allocations(std::exchange(rings_after_a_stack, 0));
    }
    return static_cast<int>(syscall(SYS_madvise, address, length, advice));
}

namespace {

struct Recorder : OutputSink {
    void write(std::string_view piece) override { text += piece; }

    std::string text;
};

class SchedulerTest : public testing::Test, public Scheduler::Desktop {
protected:
    SchedulerTest() {
        share_globals({"$a",        "$again",   "$aside", "$before", "$collected", "$copy",    "$cv",
                       "$done",     "$ended",   "$enum",  "$f",      "$first",     "$forged",  "$go",
                       "$going",    "$good",    "$heard", "$held",   "$hostile",   "$ids",     "$innocent",
                       "$kept",     "$later",   "$live",  "$m",      "$noted",     "$ocv",     "$om",
                       "$own",      "$printed", "$q",     "$ran",    "$second",    "$sq",      "$seen",
                       "$spinning", "$stuck",   "$ticks", "$told",   "$victims",   "$waiting", "$waits"});
        scheduler.set_desktop(this);
    }

    void drain_stdout() override {
        const auto sink = Console::sink();
        (sink ? *sink : unclaimed).write(Console::take());
    }

    void drain_stdout(const std::weak_ptr<OutputSink>& to, const Serial::Whose&) override {
        const std::string text = Console::take();
        if (const auto sink = to.lock())
            sink->write(text);
        else if (Console::is_none(to))
            unclaimed.write(text);
    }

    bool interrupt_key() override {
        first_read_ahead = first_read_ahead.value_or(machine.ticks);

        // Code that outlasts its Ctrl+C holds the processor for good: say so, rather than wait for ever.
        if (given_back_by && ctrl_c_at.empty() && machine.ticks > *given_back_by) {
            ADD_FAILURE() << "the program still holds the processor " << machine.ticks << " ticks in";
            std::fflush(stdout);
            std::_Exit(EXIT_FAILURE);
        }
        const bool typed = std::erase_if(ctrl_c_at, [&](Ticks tick) { return tick <= machine.ticks; }) > 0;
        ring();
        return typed;
    }

    void announce(std::string_view) override { ++announcements; }

    Pid run_ruby(const char* source) {
        return scheduler.run_interpreted(
            "program", [source] { Tessarine::eval(source); }, window);
    }

    // Where the terminal reads the keys, a Ctrl+C typed by now that no read ahead took reaches it as the desktop runs
    // between rounds, one in each, and stops the program there.
    void run_until_gone(Pid pid) {
        while (scheduler.alive(pid)) {
            if (const auto typed = std::ranges::find_if(ctrl_c_at, [&](Ticks tick) { return tick <= machine.ticks; });
                terminal_reads_keys && typed != ctrl_c_at.end()) {
                ctrl_c_at.erase(typed);
                scheduler.stop(pid);
            }
            if (!scheduler.run_round())
                machine.advance();
        }
    }

    // Answers whether it came within a bound.
    bool run_until(const std::function<bool()>& done) {
        for (int rounds = 0; rounds < 2000 && !done(); ++rounds)
            if (!scheduler.run_round())
                machine.advance();
        return done();
    }

    // The source run by a task inside a live call, and inside a program run on the task's behalf.
    std::vector<std::function<void()>> in_brackets(const char* source) {
        return {
            [this, source] {
                scheduler.enter_live_call();
                const ScopeExit leave([this] { scheduler.leave_live_call(); });
                Tessarine::eval(source);
            },
            [source] { Tessarine::run(source); },
        };
    }

    // A native task that counts its steps in others.
    void spawn_desktop() {
        scheduler.spawn("desktop", [this] {
            for (;; Fiber::yield())
                ++others;
        });
    }

    // The other tasks have every round beside it, and Ctrl+C stops it.
    void expect_sharing_until_stopped(Pid pid) {
        others = 0;
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        EXPECT_EQ(others, 5);
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n");
    }

    // A program that holds the processor in a fiber of its own, run as a terminal runs it, is ended by two Ctrl+C read
    // ahead; the ticker beside it, whose ticks so far `ticks` counts, goes on.
    void expect_abort_to_end_only(const char* source, Pid ticker, const std::function<int64_t()>& ticks) {
        ctrl_c_at = {machine.ticks + HogWatch::PATIENCE + 10, machine.ticks + HogWatch::PATIENCE + 80};
        given_back_by = ctrl_c_at.back() + 5000;
        run_until_gone(scheduler.run_interpreted(
            "program", [source] { Tessarine::Session().feed(source); }, window));
        const int64_t before = ticks();
        EXPECT_TRUE(run_until([&] { return ticks() > before + 3; })) << source;
        EXPECT_TRUE(scheduler.alive(ticker)) << source;
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << source;
    }

    // A program on the task's own fiber, or on one that it resumed, is preempted, so the stops come from its terminal;
    // where it holds the processor it keeps it, and Ctrl+C is read ahead.
    void stop_three_times(Pid pid, bool on_task_fiber) {
        if (on_task_fiber) {
            for (int stops = 0; stops < 3; ++stops) {
                for (int round = 0; round < 5; ++round)
                    scheduler.run_round();
                scheduler.stop(pid);
            }
        } else {
            const Ticks now = machine.ticks + HogWatch::PATIENCE;
            ctrl_c_at = {now + 10, now + 20, now + 30};
        }
    }

    std::optional<Pid> pid_of(std::string_view name) const {
        for (const auto& task : scheduler.tasks())
            if (task->name() == name)
                return task->pid();
        return std::nullopt;
    }

    // Killing a task takes it out of the list, so the walk is over a copy.
    void kill_finalizers() {
        for (const auto& task : std::vector(scheduler.tasks()))
            if (task->name() == "finalizers")
                scheduler.kill(task->pid());
    }

    FakeMachine machine;
    RealAlarms alarms;
    std::string trace;
    Scheduler scheduler;
    std::shared_ptr<Recorder> window = std::make_shared<Recorder>();
    Recorder unclaimed;
    std::vector<Ticks> ctrl_c_at;
    bool terminal_reads_keys = false;
    std::optional<Ticks> first_read_ahead;
    // The tick by which the Ctrl+C typed must have given the processor back.
    std::optional<Ticks> given_back_by;
    int announcements = 0;
    int others = 0;
};

TEST_F(SchedulerTest, KilledTasksAreNotSteppedAgainAndUnwind) {
    const auto looping = [&](char mark, std::function<void()> act) {
        return [this, mark, act] {
            const ScopeExit note([&] { trace += std::toupper(mark); });
            for (;; Fiber::yield()) {
                trace += mark;
                act();
            }
        };
    };
    const Pid system = scheduler.spawn("anything", looping('s', [] {}), Task::Kind::SYSTEM);
    scheduler.spawn("desktop", looping('a', [&] { trace.size() > 3 && scheduler.kill(3) && scheduler.kill(2); }));
    scheduler.spawn("victim", looping('b', [] {}));

    EXPECT_FALSE(scheduler.kill(system));
    for (int round = 0; round < 3; ++round)
        scheduler.run_round();
    EXPECT_EQ(trace, "sab"
                     "saAB"
                     "s");
    EXPECT_EQ(scheduler.tasks().size(), 1u);
}

TEST_F(SchedulerTest, AFailingTaskIsLoggedAndOnlyItEnds) {
    run_ruby("exit");
    scheduler.spawn("native", [] { throw IndexError("no {}", 7); });
    run_until_gone(run_ruby("sleep 0.05; print 'still here'"));
    EXPECT_EQ(machine.serial, "task program: SystemExit: exit\ntask native: IndexError: no 7\n");
    EXPECT_EQ(window->text, "still here");
}

TEST_F(SchedulerTest, EndlessCodeSharesTheProcessorAndStopsThroughItsEnsure) {
    for (const char* source : {"begin; loop {}; ensure; print 'out'; end", "begin; sleep; ensure; print 'out'; end",
                               "begin; loop { Fiber.yield }; ensure; print 'out'; end",
                               "m = Mutex.new; begin; m.synchronize { ConditionVariable.new.wait(m, 100) }; "
                               "ensure; print 'out'; end"}) {
        const Pid pid = run_ruby(source);
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "out") << source;
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << source;
    }
}

// A timed wait of a mutex, or of a condition variable, lasts its time though alarms preempt it, and the other tasks run
// meanwhile; a signal or a broadcast from another task ends it at once, as a wake-up. A waker that is preempted with
// the lock still held, here as it yields inside its synchronize, has it back from the waiter, which pauses meanwhile.
TEST_F(SchedulerTest, TimedWaitsLastTheirTimeBesideOtherTasks) {
    // What is told of the seconds that the wait lasted, as had from the wall clock: a wait that times out lasts at
    // least its time, and one woken ends at once. How much longer the first lasts is the load's, as its end is the
    // test's.
    struct Row {
        const char* wait;
        const char* wake;
        const char* lasted;
        const char* answer;
    };
    static constexpr Row ROWS[] = {
        {"$cv.wait($m, 0.3)", "", "s >= 0.3", "[nil, true]"},
        {"$m.sleep(0.3)", "", "s >= 0.3", "[nil, true]"},
        {"$cv.wait($m, 5)", "$cv.signal", "s.round(1)", "[0, 0.0]"},
        {"$cv.wait($m, 5)", "$cv.broadcast", "s.round(1)", "[0, 0.0]"},
        {"$cv.wait($m, 5)", "$cv.signal; 5.times { Fiber.yield }", "s.round(1)", "[0, 0.0]"},
    };
    spawn_desktop();
    for (const auto& [wait, wake, lasted, answer] : ROWS) {
        SCOPED_TRACE(wake);
        Tessarine::eval("$m = Mutex.new; $cv = ConditionVariable.new; $waiting = false");
        const std::string source =
            fmt::format("now = -> {{ Process.clock_gettime(Process::CLOCK_MONOTONIC) }}; t = now.(); "
                        "r = $m.synchronize {{ $waiting = true; {} }}; s = now.() - t; print [r, {}].inspect",
                        wait, lasted);
        const Pid waiter = run_ruby(source.c_str());
        const std::string waker = fmt::format("Fiber.yield until $waiting; $m.synchronize {{ {} }}", wake);
        run_ruby(waker.c_str());
        others = 0;
        run_until_gone(waiter);
        // A wait that times out lets the others run all along.
        EXPECT_TRUE(*wake || others > 5) << others;
        EXPECT_EQ(std::exchange(window->text, ""), answer);
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
    }
}

// Ruby's ways into the system's code for the tests below: a hold of the processor, a bound call that converts, alarms,
// and an error queued as Ruby queues one for the thread, with the alarms that end the slice.
void bind_probe() {
    Tessarine::Module("Probe")
        .def("hold",
             [](Tessarine::Value block) {
                 const Scheduler::Held held;
                 return Tessarine::call(block, "call");
             })
        .def("take", [](int64_t number) { return number; })
        .def("texts", [](const std::string& first, const std::string& second,
                         const std::string& third) { return first.size() + second.size() + third.size(); })
        .def("join", [](const std::vector<std::string>& texts) { return texts.size(); })
        .def("call", [](Tessarine::Value block) { return Tessarine::call(block, "call"); })
        .def("alarms",
             [](int count) {
                 for (int alarm = 0; alarm < count; ++alarm)
                     std::raise(SIGALRM);
             })
        .def("queue_for_the_alarms", [](Tessarine::Value error) {
            interrupt_queue_add(error.raw());
            for (int alarm = 0; alarm < Scheduler::ALARMS_PER_SLICE; ++alarm)
                std::raise(SIGALRM);
        });
}

// What other tasks do to the thread that every task shares ends no timed wait of another program early: their own
// wake-ups, the errors raised in it, the signals of their own waits, and the end of a task killed inside a wait. Under
// Linux each would reach only its own process's thread. The waiter runs first of all, so that it is the first to find
// the thread as the others left it.
TEST_F(SchedulerTest, NoOtherTasksWakeUpEndsATimedWait) {
    const struct {
        const char* way;
        std::vector<const char*> others;
        // The first of the others is killed once it waits.
        bool killed;
    } ways[] = {
        {"Thread#wakeup", {"loop { Thread.current.wakeup; Fiber.yield }"}, false},
        {"Thread#run", {"loop { Thread.main.run; Fiber.yield }"}, false},
        // Thread#raise raises at once in the raiser's code, and a deadlock's error comes through the thread's queue.
        {"Thread#raise and a deadlock's error",
         {"loop { begin; Thread.current.raise('own'); rescue RuntimeError; end; "
          "begin; Queue.new.pop; rescue Exception; end; Fiber.yield }"},
         false},
        // The alarms that end the raiser's slice come as Ruby queues an error for it, as it queues a deadlock's, and
        // preempt it at the next look for interrupts, where the alarms are answered before the queue. The error is the
        // raiser's still.
        {"an error queued as its raiser is preempted",
         {"loop { begin; Probe.queue_for_the_alarms(RuntimeError.new('own')); Fiber.yield; print 'lost'; "
          "rescue RuntimeError; end; Fiber.yield }"},
         false},
        {"signals of its own waits",
         {"loop { $om.synchronize { $ocv.wait($om, 1) } }", "loop { $om.synchronize { $ocv.signal }; Fiber.yield }"},
         false},
        {"killed in a wait", {"$om.synchronize { $ocv.wait($om, 100) }"}, true},
    };
    bind_probe();
    spawn_desktop();
    for (const char* wait : {"$cv.wait($m, 0.3)", "$m.sleep(0.3)"})
        for (const auto& [way, others, killed] : ways) {
            SCOPED_TRACE(fmt::format("{} beside {}", wait, way));
            Tessarine::eval("$m = Mutex.new; $cv = ConditionVariable.new; $om = Mutex.new; "
                            "$ocv = ConditionVariable.new");
            const std::string source =
                fmt::format("now = -> {{ Process.clock_gettime(Process::CLOCK_MONOTONIC) }}; t = now.(); "
                            "r = $m.synchronize {{ {} }}; print [r, now.() - t >= 0.3].inspect",
                            wait);
            const Pid waiter = run_ruby(source.c_str());
            std::vector<Pid> pids;
            for (const char* other : others)
                pids.push_back(run_ruby(other));
            for (int round = 0; round < 5; ++round)
                scheduler.run_round();
            if (killed)
                scheduler.kill(pids.front());
            run_until_gone(waiter);
            // It timed out, having lasted its time: nothing ended it early.
            EXPECT_EQ(std::exchange(window->text, ""), "[nil, true]") << machine.serial;
            for (const Pid pid : pids)
                scheduler.kill(pid);
            for (const Pid pid : pids)
                run_until_gone(pid);
            machine.serial.clear();
        }
}

// A task killed inside a wait leaves no waiter of its own on the condition variable that it waited on: the signal that
// another task of its program sends next reaches the task that waited after it. The waits are timed: with every task on
// the one thread, an untimed wait, as a queue's pop or a contended lock, is told of a deadlock at once and never waits.
TEST_F(SchedulerTest, ATaskKilledInAWaitLeavesTheSignalToTheNextWaiter) {
    const auto holds = [](const char* test) { return [test] { return Tessarine::eval(test).inspect() == "true"; }; };
    Tessarine::eval("$m = Mutex.new; $cv = ConditionVariable.new; $waits = 0; $heard = nil");
    const auto program = Tessarine::ProgramOwner::make();
    const auto run = [&](const char* source) {
        return scheduler.run_interpreted(
            "program", [source] { Tessarine::eval(source); }, window, program);
    };
    const Pid killed = run("$waits += 1; $m.synchronize { $cv.wait($m, 100) }; $heard = :killed");
    ASSERT_TRUE(run_until(holds("$waits == 1")));
    const Pid living = run("$waits += 1; $m.synchronize { $cv.wait($m, 100) }; $heard = :living");
    ASSERT_TRUE(run_until(holds("$waits == 2 && !$m.locked?")));
    for (int round = 0; round < 5; ++round)
        scheduler.run_round();
    EXPECT_TRUE(scheduler.kill(killed));
    run_until_gone(killed);
    const Pid signaller = run("$m.synchronize { $cv.signal }");
    EXPECT_TRUE(run_until(holds("$heard == :living")));
    scheduler.kill(living);
    run_until_gone(living);
    run_until_gone(signaller);
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

// A program stopped or killed inside a timed wait leaves the thread that every task shares running, as it found it.
TEST_F(SchedulerTest, AWaitStoppedOrKilledLeavesTheSharedThreadRunning) {
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill);
        const Pid pid = run_ruby("m = Mutex.new; m.synchronize { ConditionVariable.new.wait(m, 100) }");
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        kill ? void(scheduler.kill(pid)) : scheduler.stop(pid);
        run_until_gone(pid);
        run_until_gone(run_ruby("print Thread.current.status"));
        EXPECT_EQ(std::exchange(window->text, ""), "run");
        machine.serial.clear();
    }
}

// Leaves copies of a value all over the stack below the caller, as deep work that handled it would: a collection
// under way as an array grows, say, whose write barrier keeps the array's address in its frame.
[[gnu::noinline]] void litter_stack(Tessarine::Raw value) {
    volatile Tessarine::Raw words[4096];
    for (auto& word : words)
        word = value;
}

// A program that lets go of what it made and then spins keeps nothing of it, though its work left the object's address
// all over the stack below that work: the frames in which its alarms are answered, and in which it sits while the
// others run, are laid over that stack. It spins where it worked, or in a loop as it worked in one.
TEST_F(SchedulerTest, ASpinningProgramKeepsNothingOfWhatItLetGo) {
    static constexpr std::pair<const char*, const char*> ROWS[] = {
        {"Litter.stack(big)", "while true; end"},
        {"loop { Litter.stack(big); break }", "loop {}"},
    };
    Tessarine::Module("Litter").def("stack", [](Tessarine::Value value) { litter_stack(value.raw()); });
    spawn_desktop();
    for (const auto& [work, spin] : ROWS) {
        SCOPED_TRACE(spin);
        Tessarine::eval("$spinning = false");
        Tessarine::collect_garbage();
        const size_t before = __sanitizer_get_current_allocated_bytes();
        const std::string source =
            fmt::format("big = 'x' * 8_000_000; {}; big = nil; $spinning = true; {}", work, spin);
        const Pid pid = run_ruby(source.c_str());
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$spinning").as<bool>(); }));
        for (int round = 0; round < 20; ++round)
            if (!scheduler.run_round())
                machine.advance();
        Tessarine::collect_garbage();
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 4 * MIB);
        expect_sharing_until_stopped(pid);
    }
}

TEST_F(SchedulerTest, EndlessCodeInsideABracketOfItsOwnTaskSharesTheProcessorToo) {
    spawn_desktop();
    for (const auto& bracket : in_brackets("begin; loop {}; ensure; print 'out'; end")) {
        expect_sharing_until_stopped(scheduler.run_interpreted("program", bracket, window));
        EXPECT_EQ(std::exchange(window->text, ""), "out");
    }
}

// Such a task holds nothing up, however long its bracket lasts: Ctrl+C is read by the desktop, for the program of the
// window that it was typed in, and never ahead by the task that happens to run.
TEST_F(SchedulerTest, ATaskPreemptedInsideABracketLeavesCtrlCToTheDesktop) {
    spawn_desktop();
    for (const auto& bracket : in_brackets("loop { begin; loop {}; rescue Interrupt; end }")) {
        const Pid pid = scheduler.run_interpreted("program", bracket, window);
        const Ticks started = machine.ticks;
        run_until([&] { return first_read_ahead || machine.ticks > started + 4 * HogWatch::PATIENCE; });
        EXPECT_EQ(first_read_ahead, std::nullopt);
        EXPECT_TRUE(scheduler.kill(pid));
        run_until_gone(pid);
    }
}

// A live app's guarded call, and a bound method that calls Ruby code, swallow the stop that lands in them. The task's
// own code gets the stop all the same, and may rescue it once. Each is called from inside the rescue: a stop left over
// from code aside lands at the own code's next alarm, which may come before any clause of the code that follows.
TEST_F(SchedulerTest, AStopThatCodeAsideSwallowsReachesTheTasksOwnCodeOnce) {
    static constexpr const char* OWN = "begin; {}; loop {{}}; rescue Interrupt; print 'rescued'; end; "
                                       "300_000.times {{}}; print ' went on'; loop {{}}";
    Tessarine::Module("Aside").def("swallow", [](const Tessarine::Value& code) {
        return attempt([&] { Tessarine::call(code, "call"); }).has_value();
    });
    static Scheduler* running;
    running = &scheduler;
    Tessarine::Module("Aside").def("live_call", [] {
        running->enter_live_call();
        const ScopeExit leave([] { running->leave_live_call(); });
        return attempt([] { Tessarine::eval("$aside = true; loop {}"); }).has_value();
    });
    for (const char* aside : {"Aside.live_call", "Aside.swallow(-> { $aside = true; loop {} })"}) {
        SCOPED_TRACE(aside);
        Tessarine::eval("$aside = false");
        const std::string source = fmt::format(OWN, aside);
        const Pid pid = run_ruby(source.c_str());
        ASSERT_TRUE(run_until([&] { return Tessarine::eval("$aside").inspect() == "true"; }));
        scheduler.run_round();
        scheduler.stop(pid);
        ASSERT_TRUE(run_until([&] { return window->text.ends_with("went on"); })) << machine.serial;
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "rescued went on");
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n");
    }
}

// Ruby runs the finalizers at the end of a collection, where a program's code is neither preempted nor stopped. Here
// they run in a task of their own, which is preempted and killed like any other; one that fails is logged, and the
// next runs.
TEST_F(SchedulerTest, FinalizersRunInATaskOfTheirOwn) {
    spawn_desktop();
    const Pid program = run_ruby("final = ->(_) { next if $held; $held = true; loop {} }; "
                                 "1000.times { ObjectSpace.define_finalizer(Object.new, final) }; loop { Object.new }");
    ASSERT_TRUE(run_until([] { return Tessarine::eval("$held").inspect() == "true"; }));
    const auto first = pid_of("finalizers");
    ASSERT_TRUE(first);
    expect_sharing_until_stopped(program);

    EXPECT_TRUE(scheduler.kill(*first));
    run_until_gone(run_ruby("$VERBOSE = nil; $good = 0; bad = ->(_) { raise IndexError, 'gone' }; "
                            "good = ->(_) { $good += 1 }; "
                            "100.times { o = Object.new; ObjectSpace.define_finalizer(o, bad); "
                            "ObjectSpace.define_finalizer(o, good) }; GC.start"));
    const auto second = pid_of("finalizers");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    run_until_gone(*second);
    const int good = std::stoi(Tessarine::eval("$good").inspect());
    EXPECT_GT(good, 0);
    EXPECT_EQ(machine.serial, "") << "a finalizer's failure is its program's, as Ruby tells of it";
}

// A program that makes garbage faster than its finalizers run is told so, before they fill the memory; the desktop
// goes on, and what was queued still runs.
TEST_F(SchedulerTest, AProgramThatOutrunsItsFinalizersIsTold) {
    spawn_desktop();
    const Pid flood = run_ruby("slow = proc { sleep 0.02 }; loop { ObjectSpace.define_finalizer(Object.new, slow) }");
    ASSERT_TRUE(run_until([&] { return !scheduler.alive(flood); }));
    EXPECT_EQ(machine.serial, "task program: RuntimeError: 10000 finalizers wait to run: define more once they have\n");
    EXPECT_GT(others, 0);
    const auto finalizers = pid_of("finalizers");
    ASSERT_TRUE(finalizers);
    for (int round = 0; round < 5; ++round)
        scheduler.run_round();
    EXPECT_TRUE(scheduler.alive(*finalizers));
}

// One program's finalizers take nothing from another's: each program's run in a task of their own, beside the others',
// and one that outlives its time is stopped as a program is, and at last ended; each program has its own share of the
// queue, which is there for it after another has filled its own; and a program that undefines an object's finalizers
// removes only those it defined.
TEST_F(SchedulerTest, OneProgramsFinalizersTakeNothingFromAnothers) {
    constexpr const char* INNOCENT =
        "$innocent = 0; final = ->(_) { $innocent += 1 }; "
        "$kept = Array.new(100) { Object.new.tap { ObjectSpace.define_finalizer(_1, final) } }";
    const struct {
        const char* hostile;
        // The innocent program defines its finalizers once the hostile has done its worst, rather than before.
        bool after;
        // The task of the hostile's finalizers ends by itself.
        bool ends;
    } cases[] = {
        {"final = ->(_) { loop { begin; loop {}; rescue Interrupt; end } }; "
         "100.times { ObjectSpace.define_finalizer(Object.new, final) }; GC.start",
         false, true},
        {"slow = proc { sleep 0.05 }; 20_000.times { ObjectSpace.define_finalizer(Object.new, slow) rescue nil }; "
         "GC.start",
         true, false},
        {"$kept.each { ObjectSpace.undefine_finalizer(_1) }", false, false},
    };
    spawn_desktop();
    for (const auto& [hostile, after, ends] : cases) {
        if (!after)
            run_until_gone(run_ruby(INNOCENT));
        run_until_gone(run_ruby(hostile));
        if (after)
            run_until_gone(run_ruby(INNOCENT));
        run_until_gone(run_ruby("$kept = nil; GC.start"));
        EXPECT_TRUE(run_until([] { return Tessarine::eval("$innocent").inspect() != "0"; })) << hostile;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << hostile;
        if (ends) {
            for (Ticks ticks = 0; ticks < 4 * Scheduler::FINALIZER_TICKS && pid_of("finalizers"); ticks += 10) {
                scheduler.run_round();
                machine.advance(10);
            }
            EXPECT_FALSE(pid_of("finalizers")) << hostile;
            EXPECT_EQ(std::exchange(machine.serial, ""),
                      fmt::format("finalizers of a program: {}\n", Scheduler::FINALIZER_ENDED));
        }
        kill_finalizers();
    }
}

// A program's one finalizer runs within a second of the GC.start that finds its object gone, each of five times, and
// when both are inside blocks, whatever another program's 10,000 finalizers that wait do, and with none waiting.
TEST_F(SchedulerTest, OneFinalizerRunsSoonAfterItsCollectionWhateverAnotherProgramHasWaiting) {
    spawn_desktop();
    const char* const hostiles[] = {nullptr, "proc { 1000.times { 'x' * 100 } }", "proc { raise 'no' }",
                                    "proc { sleep 0.05 }", "proc { loop { begin; loop {}; rescue Interrupt; end } }"};
    for (const char* hostile : hostiles) {
        const std::string waiting = hostile ? hostile : "none";
        if (hostile)
            run_until_gone(run_ruby(
                fmt::format("f = {}; 10_000.times {{ ObjectSpace.define_finalizer(Object.new, f) }}; GC.start", hostile)
                    .c_str()));
        for (int round = 0; round < 5; ++round) {
            run_until_gone(
                run_ruby("$ran = false; ObjectSpace.define_finalizer(Object.new, proc { $ran = true }); GC.start"));
            const Ticks collected = machine.ticks;
            EXPECT_TRUE(run_until([] { return Tessarine::eval("$ran").inspect() == "true"; })) << waiting;
            EXPECT_LE(machine.ticks - collected, 100) << waiting;
        }
        // Defined and collected inside blocks, whose frames lie above the collection's, and waited for there.
        for (int round = 0; round < 3; ++round) {
            const Pid waiter =
                run_ruby("$ran = false; 1.times { ObjectSpace.define_finalizer(Object.new, proc { $ran = "
                         "true }); 3.times { GC.start }; $collected = true; sleep 0.01 until $ran }");
            EXPECT_TRUE(run_until([] { return Tessarine::eval("$collected").inspect() == "true"; })) << waiting;
            const Ticks collected = machine.ticks;
            EXPECT_TRUE(run_until([] { return Tessarine::eval("$ran").inspect() == "true"; }))
                << waiting << " in blocks";
            EXPECT_LE(machine.ticks - collected, 100) << waiting << " in blocks";
            scheduler.kill(waiter);
            run_until_gone(waiter);
        }
        kill_finalizers();
        machine.serial.clear();
    }
}

// A program killed wherever it is in its GC.start, at the alarm that preempts it after so many rounds, leaves no
// collection half-way through queuing what it found due: another program's finalizer still runs after its own.
TEST_F(SchedulerTest, AProgramKilledInItsCollectionLeavesAnothersFinalizerToRun) {
    spawn_desktop();
    for (int rounds = 20; rounds < 100; rounds += 7) {
        const Pid hostile = run_ruby("f = proc {}; loop { 3000.times { ObjectSpace.define_finalizer(Object.new, f) "
                                     "rescue nil }; GC.start }");
        for (int round = 0; round < rounds; ++round)
            if (!scheduler.run_round())
                machine.advance();
        scheduler.kill(hostile);
        kill_finalizers();
        run_until_gone(
            run_ruby("$ran = false; ObjectSpace.define_finalizer(Object.new, proc { $ran = true }); GC.start"));
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$ran").inspect() == "true"; })) << rounds << " rounds";
        kill_finalizers();
        machine.serial.clear();
    }
}

// A finalizer stopped for outliving its time is told so, and not that Ctrl+C stopped it: one that rescues each stop
// hears what stopped it each time, the end of its task says what ended it, and one that does not rescue is logged with
// what stopped it, whether its time, a program's Velmar.sched.stop or a Ctrl+C did. A program's are logged as its
// finalizers', which are its own fault; one of the system's own, defined outside any program, as a task's failure.
TEST_F(SchedulerTest, AFinalizerStoppedForItsTimeIsToldWhatStoppedIt) {
    spawn_desktop();
    const auto run_ticks = [&](Ticks ticks) {
        for (const Ticks end = machine.ticks + ticks; machine.ticks < end; machine.advance(10))
            scheduler.run_round();
    };
    run_until_gone(run_ruby("$heard = []; $held = false; final = ->(_) { next if $held; $held = true; "
                            "loop { begin; loop {}; rescue Interrupt => e; $heard << e.message; end } }; "
                            "100.times { ObjectSpace.define_finalizer(Object.new, final) }; GC.start"));
    run_ticks(4 * Scheduler::FINALIZER_TICKS);
    EXPECT_FALSE(pid_of("finalizers"));
    EXPECT_EQ(Tessarine::eval("$heard").inspect(), R"(["stopped after 10 s", "stopped after 20 s"])");
    EXPECT_EQ(std::exchange(machine.serial, ""),
              "finalizers of a program: ended after 30 s, with the finalizers of its program that waited\n");

    const auto its_time = [&](Pid) { run_ticks(Scheduler::FINALIZER_TICKS + 100); };
    const struct {
        const char* way;
        std::function<void(Pid)> stop;
        std::string_view said;
        // The objects live on, and the finalizers run at the program's end.
        bool at_end;
        // The finalizers are the system's, defined between rounds.
        bool systems;
    } ways[] = {
        {"its time", its_time, Scheduler::FINALIZER_STOPS[0], false, false},
        {"its time, at its program's end", its_time, Scheduler::FINALIZER_STOPS[0], true, false},
        {"its time, the system's", its_time, Scheduler::FINALIZER_STOPS[0], false, true},
        {"Velmar.sched.stop", [&](Pid pid) { scheduler.stop(pid, Tessarine::STOPPED_BY_CALL); },
         Tessarine::STOPPED_BY_CALL, false, false},
        {"Ctrl+C", [&](Pid pid) { scheduler.stop(pid); }, Tessarine::STOPPED, false, false},
    };
    // Spinning, and waiting in a native call.
    for (const auto& [way, stop, said, at_end, systems] : ways)
        for (const char* held : {"loop {}", "sleep"}) {
            const std::string source =
                fmt::format("$held = false; final = ->(_) {{ next if $held; $held = true; {} }}; {}", held,
                            at_end ? "$live = Array.new(100) { Object.new.tap { ObjectSpace.define_finalizer(_1, "
                                     "final) } }"
                                   : "100.times { ObjectSpace.define_finalizer(Object.new, final) }; GC.start");
            if (systems)
                Tessarine::eval(source);
            else
                run_until_gone(run_ruby(source.c_str()));
            if (at_end || systems) {
                ASSERT_TRUE(run_until([&] { return pid_of("finalizers").has_value(); })) << way;
            }
            const auto finalizers = pid_of("finalizers");
            ASSERT_TRUE(finalizers) << way;
            stop(*finalizers);
            EXPECT_TRUE(run_until([&] { return !machine.serial.empty(); })) << way << ", " << held;
            EXPECT_EQ(std::exchange(machine.serial, ""),
                      fmt::format("{}: Interrupt: {}\n", systems ? "task finalizers" : "finalizers of a program", said))
                << way << ", " << held;
            kill_finalizers();
        }
}

// Memory that runs out wherever the finalizers of a program's end run is that program's want: whatever escapes their
// run is logged as its finalizers', never as the failure of a task of the system's. The allocations of their task fail
// each in turn.
TEST_F(SchedulerTest, MemoryThatRunsOutInAProgramsFinalizersIsThatProgramsWant) {
    constexpr const char* SOURCE =
        "final = ->(_) { $kept = 'k' * 4096 + 'e' * 4096 }; "
        "$live = Array.new(100) { Object.new.tap { ObjectSpace.define_finalizer(_1, final) } }";
    const int64_t used = machine.memory.used_bytes;
    bool failed = true;
    for (size_t successes = 0; failed && successes < 400; ++successes) {
        run_until_gone(run_ruby(SOURCE));
        machine.serial.clear();
        // Too little to take the reserve back once it is drawn.
        machine.memory.used_bytes = machine.memory.total_bytes - 3 * MIB;
        MemoryReserve::fail_after(0);
        void* volatile drawn = std::malloc(100);
        std::free(drawn);
        MemoryReserve::fail_after(successes, 0, SIZE_MAX, 3);
        EXPECT_TRUE(run_until([&] {
            return !pid_of("finalizers") && Tessarine::Scheduling::finalizer_programs().empty();
        })) << "after "
            << successes << " allocations";
        failed = MemoryReserve::stop_failing();
        machine.memory.used_bytes = used;
        EXPECT_EQ(("\n" + machine.serial).find("\ntask finalizers:"), std::string::npos)
            << "after " << successes << " allocations: " << machine.serial;
        kill_finalizers();
    }
}

// What is due stays due until it has run: with an allocation failing at each in turn as a round makes the task of a
// program's finalizers and the next steps it first, nothing comes out of the rounds, and a later one makes the task
// again if need be, which runs every finalizer that waits. They are the system's, defined between rounds.
TEST_F(SchedulerTest, FinalizersStayDueWhereverMakingTheirTaskRunsOutOfMemory) {
    FailingNew::failed = true;
    for (int64_t successes = 0; FailingNew::failed && successes < 1000; ++successes) {
        Tessarine::eval(
            "$ran = 0; 100.times { ObjectSpace.define_finalizer(Object.new, ->(_) { $ran += 1 }) }; GC.start");
        ASSERT_FALSE(Tessarine::Scheduling::finalizer_programs().empty());
        FailingNew::failed = false;
        FailingNew::allocations_before_failure = successes;
        const auto failure = attempt([&] {
            scheduler.run_round();
            scheduler.run_round();
        });
        FailingNew::allocations_before_failure = -1;
        ASSERT_FALSE(failure) << "after " << successes << " allocations: " << failure->describe();
        EXPECT_TRUE(run_until([&] {
            return !pid_of("finalizers") && Tessarine::Scheduling::finalizer_programs().empty();
        })) << "after "
            << successes << " allocations";
        EXPECT_NE(Tessarine::eval("$ran").inspect(), "0") << "after " << successes << " allocations";
        machine.serial.clear();
    }
}

// A program whose allocation failed and was given the reserve is told so at its next alarm, unless a collection takes
// the reserve back. No program is told for the system's own code that was given it, nor for another program; but one
// that goes on taking what is short is told as ever.
TEST_F(SchedulerTest, RunningOutOfMemoryIsToldOnlyToTheProgramThatAsked) {
    Tessarine::start();
    bool draw = false;
    scheduler.spawn("desktop", [&] {
        for (;; Fiber::yield())
            if (std::exchange(draw, false)) {
                MemoryReserve::fail_after(0);
                void* volatile memory = std::malloc(100);
                std::free(memory);
            }
    });
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round)
            if (!scheduler.run_round())
                machine.advance();
    };
    // Too little to take the reserve back.
    HW::MemoryStats& memory = machine.memory;
    const auto short_of_memory = [&] { memory.used_bytes = memory.total_bytes - 3 * MIB; };
    short_of_memory();
    draw = true;
    rounds(1);
    ASSERT_FALSE(MemoryReserve::held());
    const Pid program = run_ruby("loop { }");
    rounds(30);
    EXPECT_TRUE(scheduler.alive(program));

    // Room for the reserve above the desktop's floor and the floor that the program lacks, which taking it back leaves
    // too. The asker takes it all, and is given the reserve, before the program runs again.
    memory.used_bytes = memory.total_bytes - 27 * MIB / 2 - Tessarine::HeldMemory::FLOOR;
    ASSERT_TRUE(run_until([] { return MemoryReserve::held(); }));
    const Pid asker = scheduler.run_interpreted(
        "asker",
        [&] {
            short_of_memory();
            MemoryReserve::fail_after(0);
            Tessarine::eval("loop { }");
        },
        window);
    ASSERT_TRUE(run_until([&] { return !scheduler.alive(asker); }));
    EXPECT_EQ(std::exchange(machine.serial, ""), "task asker: NoMemoryError: failed to allocate memory\n");
    rounds(30);
    EXPECT_TRUE(scheduler.alive(program));

    memory.used_bytes += 2 * MIB;
    ASSERT_TRUE(run_until([&] { return !scheduler.alive(program); }));
    EXPECT_EQ(machine.serial, "task program: NoMemoryError: failed to allocate memory\n");
}

// A program past its floor that was told memory is short may take the leeway it was given, even once some came back,
// however little, and is told again only past it: memory that comes back does not shorten its leeway, nor lengthen it
// past what came back.
TEST_F(SchedulerTest, AProgramToldOfAShortageKeepsItsLeewayWhereSomeComesBack) {
    Tessarine::start();
    HW::MemoryStats& memory = machine.memory;
    const int64_t plenty = memory.used_bytes;
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round)
            if (!scheduler.run_round())
                machine.advance();
    };
    // What the watch counts as free: the program holds more than its floor, and leaves no other floor to keep.
    const auto leave = [&](int64_t bytes) {
        memory.used_bytes = memory.total_bytes - memory.promised_bytes +
                            static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes()) - bytes;
        rounds(30);
    };
    Tessarine::eval("$told = 0");
    const Pid program = run_ruby(
        "held = 'h' * 6_000_000; $held = true; loop { begin; loop { }; rescue NoMemoryError; $told += 1; end }");
    ASSERT_TRUE(run_until([] { return Tessarine::eval("$held").inspect() == "true"; }));
    const int64_t exhausted = MemoryWatch::EXHAUSTED;
    leave(exhausted - MIB / 2);
    EXPECT_EQ(Tessarine::eval("$told").inspect(), "1");
    // Back above the usual limit, though by less than the leeway, then as short as when it was told.
    leave(exhausted + MIB / 2);
    leave(exhausted - MIB / 2);
    EXPECT_EQ(Tessarine::eval("$told").inspect(), "1");
    leave(exhausted - 5 * MIB / 2);
    EXPECT_EQ(Tessarine::eval("$told").inspect(), "2");
    // Its leeway counts from what came back, not from how short memory was when it was told.
    leave(exhausted + MIB / 2);
    leave(exhausted - 3 * MIB / 2);
    EXPECT_EQ(Tessarine::eval("$told").inspect(), "3");
    scheduler.kill(program);
    run_until_gone(program);
    memory.used_bytes = plenty;
}

// A program that the interpreter told NoMemoryError, where an allocation too large for the reserve failed, is not told
// again at the alarms that come in the rescue clause that handles it while the memory is short, even where the memory
// came back meanwhile and runs short once more: an error there would leave the clause.
TEST_F(SchedulerTest, AProgramIsNotToldOfAShortageAgainInTheClauseThatHandlesIt) {
    Tessarine::start();
    HW::MemoryStats& memory = machine.memory;
    const int64_t plenty = memory.used_bytes, short_of_memory = memory.total_bytes - 3 * MIB;
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round)
            if (!scheduler.run_round())
                machine.advance();
    };
    Tessarine::eval("$go = $told = $rescuing = nil");
    MemoryReserve::fail_after(0, 2 * MIB);
    const Pid program = run_ruby(
        "begin; 'x' * 4_000_000; rescue NoMemoryError; $rescuing = true; nil until $go; $told = :rescued; end");
    // Memory runs short only once the program handles the error, so that no alarm before its clause tells it first.
    while (Tessarine::eval("$rescuing").inspect() != "true")
        rounds(1);
    memory.used_bytes = short_of_memory;
    rounds(30);
    memory.used_bytes = plenty;
    rounds(5);
    memory.used_bytes = short_of_memory;
    rounds(30);
    Tessarine::eval("$go = true");
    run_until_gone(program);
    MemoryReserve::stop_failing();
    memory.used_bytes = plenty;
    EXPECT_EQ(machine.serial, "");
    EXPECT_EQ(Tessarine::eval("$told").inspect(), ":rescued");
}

// An alarm that rings after the last of a task's code, in the system's code that ran it, as a build's does once the
// app's code has failed, waits in the interpreter until the task's fiber leaves the frame of its body: a shortage or a
// stop found there is for no code of the task's, and ends nothing as a failure of the task's own.
TEST_F(SchedulerTest, AnAlarmAfterTheLastOfATasksCodeTellsItNothing) {
    Tessarine::start();
    HW::MemoryStats& memory = machine.memory;
    const int64_t plenty = memory.used_bytes;
    const std::pair<const char*, std::function<void(Pid)>> cases[] = {
        {"short of memory", [&](Pid) { memory.used_bytes = memory.total_bytes - 3 * MIB; }},
        {"stopped", [&](Pid pid) { scheduler.stop(pid); }},
    };
    for (const auto& [what, after_the_code] : cases) {
        Pid pid = 0;
        pid = scheduler.run_interpreted(
            "program",
            [&] {
                Tessarine::eval("$ran = 1");
                after_the_code(pid);
                std::raise(SIGALRM);
            },
            window);
        run_until_gone(pid);
        memory.used_bytes = plenty;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << what;
    }
}

// A native task that is killed unwinds on its fiber between steps, and leaves it as every task's body does: the Ruby
// that the system runs between steps after it is stopped by Ctrl+C as ever.
TEST_F(SchedulerTest, CtrlCStopsTheSystemsRubyBetweenStepsAfterANativeTaskUnwound) {
    const Pid native = scheduler.spawn("native", [] {
        for (;;)
            Fiber::yield();
    });
    scheduler.run_round();
    scheduler.kill(native);
    scheduler.run_round();
    ctrl_c_at = {machine.ticks};
    given_back_by = machine.ticks + 5000;
    const auto stopped = attempt([] { Tessarine::run("loop { }"); });
    EXPECT_TRUE(stopped && Tessarine::is_interrupt(*stopped));
}

// The alarm that rings as a task gives the processor back is answered where Ruby next looks: on the fiber that steps
// the tasks, as the switch comes back to it, or on the next task's fiber as it is switched in, inside the native code
// that it yielded from. A program has taken every object there is, and the desktop goes on all the same: the trap
// allocates nothing there.
TEST_F(SchedulerTest, AnAlarmAtASwitchNeedsNoMemory) {
    Tessarine::start();
    int steps = 0;
    scheduler.spawn("desktop", [&] {
        for (;; Fiber::yield()) {
            ++steps;
            std::raise(SIGALRM);
        }
    });
    // The reserve is drawn, with no room to take it back, and no page of objects can be had (see MemoryReserve's test).
    // The memory runs short only in there: the fixture's alarms ring in the program's work before it too, and one that
    // found it short already would tell the program before the reserve was ever drawn.
    Tessarine::Module("Memory").def("run_out", [] {
        HW::MemoryStats& memory = FakeMachine::current().memory;
        memory.used_bytes = memory.total_bytes - 2 * MIB;
        MemoryReserve::fail_after(0);
        void* volatile drawn = std::malloc(100);
        std::free(drawn);
        constexpr size_t PAGE_ENTRY = 792;
        MemoryReserve::fail_after(0, PAGE_ENTRY, PAGE_ENTRY);
    });
    const auto filled =
        attempt([] { Tessarine::eval("$kept = []; 200_000.times {}; Memory.run_out; loop { $kept << Object.new }"); });
    ASSERT_TRUE(filled && filled->class_name() == "NoMemoryError");
    ASSERT_FALSE(MemoryReserve::held());
    for (int round = 0; round < 50; ++round)
        scheduler.run_round();
    EXPECT_TRUE(MemoryReserve::stop_failing());
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(machine.serial, "");
    Tessarine::eval("$kept = nil");
}

// So that the finalizers of one scheduler's programs never run in the next one's. Each program gives a hundred objects
// finalizers, since the collector takes the machine's stack for references: an old copy of one object's that lies there
// keeps that object, and its finalizer waits for a later collection.
TEST_F(SchedulerTest, TheFinalizersThatAreDueGoWithTheirScheduler) {
    {
        Scheduler earlier;
        earlier.run_interpreted("program",
                                [] {
                                    Tessarine::eval("$ran = 0; 100.times { ObjectSpace.define_finalizer(Object.new, "
                                                    "->(_) { $ran += 1 }) }; GC.start");
                                },
                                {});
        earlier.run_round();
    }
    run_until_gone(
        run_ruby("100.times { ObjectSpace.define_finalizer(Object.new, ->(_) { $later = true }) }; GC.start"));
    ASSERT_TRUE(run_until([] { return Tessarine::eval("$later").inspect() == "true"; }));
    EXPECT_EQ(Tessarine::eval("$ran").inspect(), "0");
}

// The task of the finalizers runs each for the program that defined it: what a finalizer opens is its program's, and
// no other program's finalizer runs for that program.
TEST_F(SchedulerTest, AFinalizerRunsForTheProgramThatDefinedIt) {
    static std::vector<const Tessarine::ProgramOwner*> seen;
    static Scheduler* running;
    seen.clear();
    running = &scheduler;
    Tessarine::Module("Seen").def("note", [] { seen.push_back(running->running_program().get()); });
    const Tessarine::ProgramOwner::Held first = Tessarine::ProgramOwner::make(),
                                        second = Tessarine::ProgramOwner::make();
    for (const Tessarine::ProgramOwner::Held& program : {first, second})
        run_until_gone(scheduler.run_interpreted(
            "program",
            [] {
                Tessarine::eval(
                    "100.times { ObjectSpace.define_finalizer(Object.new, ->(_) { Seen.note }) }; GC.start");
            },
            window, program));
    const auto ran_for = [&](const Tessarine::ProgramOwner::Held& program) {
        return std::ranges::find(seen, program.get()) != seen.end();
    };
    ASSERT_TRUE(run_until([&] { return ran_for(first) && ran_for(second); }));
    EXPECT_TRUE(
        std::ranges::all_of(seen, [&](const auto* noted) { return noted == first.get() || noted == second.get(); }));
}

// A program's finalizers keep what they need of it to run, not its code: once its task is gone its mark ends, and with
// it all that the system gave the program, though its finalizers still run there, at its end. Their run has a mark of
// its own, in the program's share, which ends with the run.
TEST_F(SchedulerTest, AProgramsMarkEndsWithItsCodeThoughItsFinalizersWait) {
    static std::vector<ProgramMark::Noted> marks;
    static Scheduler* running;
    marks.clear();
    running = &scheduler;
    Tessarine::Module("Seen").def("note", [] { marks.push_back(running->running_program()->mark()); });
    run_until_gone(run_ruby("Seen.note; ObjectSpace.define_finalizer(Object, proc { }); $noted = false; "
                            "final = ->(_) { next if $noted; $noted = true; Seen.note; sleep 0.05 }; "
                            "100.times { ObjectSpace.define_finalizer(Object.new, final) }"));
    ASSERT_TRUE(run_until([&] { return marks.size() == 2; }));
    EXPECT_TRUE(marks[0].expired());
    EXPECT_FALSE(marks[1].expired()) << "its finalizer runs";
    const ProgramMark::Held finalizers = marks[1].lock();
    ASSERT_TRUE(finalizers);
    ASSERT_TRUE(run_until([&] { return !pid_of("finalizers"); }));
    scheduler.run_round();
    EXPECT_EQ(finalizers.use_count(), 1) << "only the test holds the mark of the finalizers' run";
}

// The finalizers of a program's end see what it still holds, by walk and by id, as those of a process's exit do: its
// objects keep its number, which no other program is given, until they are over.
TEST_F(SchedulerTest, TheFinalizersOfAnEndSeeTheProgramsObjects) {
    static std::string seen;
    seen.clear();
    Tessarine::Module("Seen").def("note", [](const std::string& what) { seen = what; });
    run_until_gone(run_ruby("$kept = [Object.new]; id = $kept.object_id; ObjectSpace.define_finalizer(Object.new, "
                            "proc { Seen.note([ObjectSpace.each_object(Array).any? { _1.object_id == id }, "
                            "(ObjectSpace._id2ref(id).equal?($kept) rescue $!.class)].inspect) })"));
    ASSERT_TRUE(run_until([] { return !seen.empty(); }));
    EXPECT_EQ(seen, "[true, true]");
}

// Those of a program's finalizers whose objects live run at the program's end, as a process's do at its exit and in its
// order, in a task of the program's and once: a collection after finds none of them to run again. Whatever an ended
// program's finalizers do, spinning, sleeping or rescuing each stop, they have the time of one finalizer in all, after
// which nothing of them is left to run; and another program's finalizer meanwhile runs as soon as ever after its
// collection.
TEST_F(SchedulerTest, AnEndedProgramsFinalizersRunAtItsEndInItsOwnTime) {
    spawn_desktop();
    const auto innocent_runs_soon = [&](const std::string& beside) {
        run_until_gone(
            run_ruby("$ran = false; ObjectSpace.define_finalizer(Object.new, proc { $ran = true }); GC.start"));
        const Ticks collected = machine.ticks;
        EXPECT_TRUE(run_until([] { return Tessarine::eval("$ran").inspect() == "true"; })) << beside;
        EXPECT_LE(machine.ticks - collected, 100) << beside;
    };
    const Pid holding = run_ruby("$ended = []; $kept = Array.new(3) { |i| Object.new.tap { "
                                 "ObjectSpace.define_finalizer(_1, ->(id) { $ended << i }) } }; "
                                 "ObjectSpace.define_finalizer($kept[0], proc { $ended << :second }); "
                                 "sleep 0.01 until $go");
    for (int round = 0; round < 20; ++round)
        scheduler.run_round();
    EXPECT_EQ(Tessarine::eval("$ended").inspect(), "[]") << "none runs before the end";
    Tessarine::eval("$go = true");
    run_until_gone(holding);
    EXPECT_TRUE(run_until([] { return Tessarine::eval("$ended.size").inspect() == "4"; }));
    EXPECT_EQ(Tessarine::eval("$ended").inspect(), "[2, 1, 0, :second]") << "in Ruby's order at a process's exit";
    run_until_gone(run_ruby("$kept = nil; GC.start"));
    for (int round = 0; round < 10; ++round)
        scheduler.run_round();
    EXPECT_EQ(Tessarine::eval("$ended.size").inspect(), "4") << "run once";
    EXPECT_FALSE(pid_of("finalizers"));

    // The last has its slow finalizers running already as it ends, in a task that ran its code.
    const char* const DUE_WHILE_IT_RUNS = "5_000.times { ObjectSpace.define_finalizer(Object.new, f) }; GC.start; "
                                          "sleep 0.01 while $hostile == 0; ";
    const struct {
        const char* hostile;
        const char* before;
    } hostiles[] = {{"loop {}", ""},
                    {"sleep 0.05", ""},
                    {"loop { begin; loop {}; rescue Interrupt; end }", ""},
                    {"sleep", ""},
                    {"sleep 0.05", DUE_WHILE_IT_RUNS}};
    for (const auto& [hostile, before] : hostiles) {
        machine.serial.clear();
        run_until_gone(run_ruby(fmt::format("$hostile = 0; f = ->(_) {{ $hostile += 1; {} }}; {}$held = "
                                            "Array.new(10_000) {{ Object.new.tap {{ ObjectSpace.define_finalizer(_1, "
                                            "f) }} }}",
                                            hostile, before)
                                    .c_str()));
        const Ticks ended = machine.ticks;
        EXPECT_TRUE(run_until([] { return Tessarine::eval("$hostile").inspect() != "0"; })) << hostile;
        innocent_runs_soon(hostile);
        while (pid_of("finalizers") && machine.ticks - ended < 4 * Scheduler::FINALIZER_TICKS) {
            scheduler.run_round();
            machine.advance(10);
        }
        EXPECT_FALSE(pid_of("finalizers")) << hostile;
        EXPECT_LE(machine.ticks - ended, 3 * Scheduler::FINALIZER_TICKS + 100) << hostile;
        const std::string ran = Tessarine::eval("$hostile").inspect();
        run_until_gone(run_ruby("$held = nil; GC.start"));
        for (int round = 0; round < 10; ++round)
            scheduler.run_round();
        EXPECT_FALSE(pid_of("finalizers")) << hostile;
        EXPECT_EQ(Tessarine::eval("$hostile").inspect(), ran) << hostile << ": nothing of it runs after";
    }
}

// A copy is given its original's finalizers, as in Ruby: its going runs them, and the original's still run at the end.
TEST_F(SchedulerTest, ACopysFinalizersLeaveItsOriginals) {
    spawn_desktop();
    run_until_gone(
        run_ruby("$ran = []; $kept = Object.new; ObjectSpace.define_finalizer($kept) { $ran << _1 }; "
                 "copy = $kept.dup; $copy = copy.object_id; copy = nil; GC.start; sleep 0.01 while $ran.empty?"));
    EXPECT_TRUE(run_until([] { return Tessarine::eval("$ran.size").inspect() == "2"; }));
    EXPECT_EQ(Tessarine::eval("$ran == [$copy, $kept.object_id]").inspect(), "true")
        << Tessarine::eval("$ran").inspect();
    Tessarine::eval("$kept = nil");
}

// A copy that lives at its program's end has the finalizers that it shares with its original run then, as Ruby runs a
// process's at its exit: those the original had as it was copied and those given to it since, the last copy first and
// the original last, and none of them again.
TEST_F(SchedulerTest, ACopysFinalizersRunAtItsProgramsEnd) {
    spawn_desktop();
    run_until_gone(run_ruby("$ran = []; a = Object.new; ObjectSpace.define_finalizer(a) { $ran << [:first, _1] }; "
                            "$kept = [a, a.dup, a.clone]; ObjectSpace.define_finalizer(a) { $ran << [:second, _1] }"));
    EXPECT_TRUE(run_until([] { return Tessarine::eval("$ran.size").inspect() == "6"; }))
        << Tessarine::eval("$ran").inspect();
    EXPECT_EQ(Tessarine::eval("a, dup, clone = $kept.map(&:object_id); "
                              "$ran == [[:first, clone], [:second, clone], [:first, dup], [:second, dup], "
                              "[:first, a], [:second, a]]")
                  .inspect(),
              "true")
        << Tessarine::eval("[$ran, $kept.map(&:object_id)]").inspect();
    Tessarine::eval("$kept = nil; GC.start");
    for (int round = 0; round < 10; ++round)
        scheduler.run_round();
    EXPECT_EQ(Tessarine::eval("$ran.size").inspect(), "6");
    Tessarine::eval("$ran = nil");
}

// Whatever code runs for a program has all that the program has of the interpreter: a finalizer prints where its
// program had `$stdout` go.
TEST_F(SchedulerTest, AFinalizerPrintsWhereItsProgramDoes) {
    run_until_gone(
        run_ruby("$printed = []; out = Object.new; def out.write(*text) = ($printed << text.join).size; "
                 "$stdout = out; 100.times { ObjectSpace.define_finalizer(Object.new, ->(_) { print 'f' }) }; "
                 "GC.start"));
    EXPECT_TRUE(run_until([] { return Tessarine::eval("$printed.uniq").inspect() == "[\"f\"]"; }));
    Tessarine::eval("$printed = nil");
}

// A finalizer that raises is told of as Ruby tells of it, on its program's `$stderr`, unless `$VERBOSE` is nil, and the
// next runs; the system's log is left to the system. One that runs at its program's end writes there too, never to
// the `$stderr` of a program that runs then.
TEST_F(SchedulerTest, AFinalizerThatRaisesIsToldOfOnItsProgramsStderr) {
    spawn_desktop();
    const Pid later = run_ruby("$later = +''; err = Object.new; def err.write(*text) = ($later << text.join).size; "
                               "$stderr = err; sleep 0.01 until $done");
    for (int round = 0; round < 10; ++round)
        scheduler.run_round();
    const struct {
        const char* verbose;
        const char* when;
        bool told;
    } cases[] = {{"nil", "o = nil; GC.start", false},
                 {"false", "o = nil; GC.start", true},
                 {"true", "$kept = o", true},
                 {"nil", "$kept = o", false}};
    for (const auto& [verbose, when, told] : cases) {
        const std::string way = fmt::format("$VERBOSE = {}; {}", verbose, when);
        run_until_gone(
            run_ruby(fmt::format("$VERBOSE = {}; $good = false; $told = +''; err = Object.new; "
                                 "def err.write(*text) = ($told << text.join).size; $stderr = err; "
                                 "o = Object.new.tap {{ ObjectSpace.define_finalizer(_1) {{ raise 'finalizing' }} }}; "
                                 "ObjectSpace.define_finalizer(o) {{ $good = true }}; {}",
                                 verbose, when)
                         .c_str()));
        EXPECT_TRUE(run_until([] { return Tessarine::eval("$good").inspect() == "true"; })) << way;
        EXPECT_EQ(Tessarine::eval("$told =~ /\\Awarning: Exception in finalizer #<Proc:0x\\h+ .*>\\n.*:in "
                                  "`block (\\(2 levels\\) )?in <main>': finalizing \\(RuntimeError\\)\\n/m")
                      .inspect(),
                  told ? "0" : "nil")
            << way << ": " << Tessarine::eval("$told").inspect();
        Tessarine::eval("$kept = nil; GC.start");
    }
    EXPECT_EQ(Tessarine::eval("$later").inspect(), "\"\"");
    EXPECT_EQ(machine.serial, "");
    Tessarine::eval("$done = true");
    run_until_gone(later);
}

TEST_F(SchedulerTest, HeldCodeKeepsTheProcessorUntilItIsDone) {
    spawn_desktop();
    std::vector<int> seen;
    run_until_gone(scheduler.run_interpreted(
        "program",
        [&] {
            const Scheduler::Held held(scheduler);
            seen.push_back(others);
            Tessarine::eval("sleep 0.05; 300_000.times {}; Fiber.method(:yield).super_method.call rescue nil");
            seen.push_back(others);
        },
        window));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
}

// Each tries to leave the fiber on which a hold or a bound call is open, by every road there is. Whatever the road,
// the task must be left as it was before: preempted, and stopped once by one stop.
TEST_F(SchedulerTest, RubyCodeCannotLeaveAFiberInTheMiddleOfACallToTheSystem) {
    bind_probe();
    static constexpr const char* LEAVES[] = {
        "Fiber.new { Probe.hold(-> { Fiber.yield }) }.resume",
        "Probe.hold(-> { Fiber.method(:yield).super_method.call })",
        "Enumerator.new { |y| Probe.hold(-> { y << 1 }) }.next",
        "away = Fiber.new {}; Fiber.new { Probe.hold(-> { away.transfer }) }.resume",
        "o = Object.new; def o.to_int = (Fiber.yield; 1); Fiber.new { Probe.take(o) }.resume",
        "Enumerator.new { |y| o = Object.new; o.define_singleton_method(:to_int) { y << 1 }; Probe.take(o) }.next",
    };
    spawn_desktop();
    for (const char* source : LEAVES) {
        const std::string program =
            fmt::format("begin; {}; rescue FiberError => e; print e.message; end; "
                        "begin; loop {{}}; rescue Interrupt; end; 300_000.times {{}}; print ' went on'",
                        source);
        const Pid pid = run_ruby(program.c_str());
        ASSERT_TRUE(run_until([&] { return !window->text.empty(); })) << source;
        EXPECT_EQ(std::exchange(window->text, ""), "can't leave a fiber in the middle of a call to the system")
            << source;
        others = 0;
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        EXPECT_EQ(others, 5) << source;
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), " went on") << source;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << source;
    }
}

// A fiber that another task resumes finds nothing of the first task's left in it.
TEST_F(SchedulerTest, AFiberThatTriedToLeaveACallEndsWithIt) {
    bind_probe();
    run_until_gone(run_ruby("$f = Fiber.new { Probe.hold(-> { Fiber.yield rescue 0 }) }; $f.resume"));
    run_until_gone(run_ruby("$f.resume"));
    EXPECT_TRUE(machine.logged("task program: FiberError")) << machine.serial;
}

// What a call resumes inside it comes back before the call ends, so it may switch as it likes.
TEST_F(SchedulerTest, FibersAndEnumeratorsThatComeBackWorkInsideACall) {
    bind_probe();
    run_until_gone(run_ruby("print Probe.hold(-> { e = [1, 2].each; f = Fiber.new { Fiber.yield 3; 4 }; "
                            "Fiber.new { [e.next, e.next, f.resume, f.resume, Probe.take(5)] }.resume }).inspect"));
    EXPECT_EQ(window->text, "[1, 2, 3, 4, 5]");
    EXPECT_EQ(machine.serial, "");
}

// Ruby hands the resumer what the fiber gave back only after it has looked for alarms, and so after a hook of the
// switch has run: this one waits there until the slice is over. It must not end there, or the scheduler's own resume
// is what the resumer gets. It waits only there: at the switch back from a preemption, where the scheduler's code runs
// and no tick passes, it would wait for ever, and the program runs long enough to be preempted while it is on.
extern "C" Tessarine::Raw rb_tracepoint_enable(Tessarine::Raw hook);
extern "C" Tessarine::Raw rb_tracepoint_disable(Tessarine::Raw hook);

TEST_F(SchedulerTest, WhatAFiberGivesBackReachesItsResumerThoughTheSliceEndsOnTheWay) {
    // No program may trace, so the hook is the system's.
    Tessarine::Module("Probe")
        .def("trace", [](Tessarine::Value hook) { rb_tracepoint_enable(hook.raw()); })
        .def("untrace", [](Tessarine::Value hook) { rb_tracepoint_disable(hook.raw()); });
    static constexpr const char* ENDINGS[] = {"7", "raise IndexError, '7'", "Fiber.yield 7"};
    for (const char* ending : ENDINGS) {
        const std::string program =
            fmt::format("task = Fiber.current; back = false; slow = TracePoint.new(:fiber_switch) do "
                        "  next unless Fiber.current == task && back; back = false; t = Tessarine.ticks; "
                        "  nil until Tessarine.ticks > t + 3 "
                        "end; Probe.trace(slow); print((Fiber.new {{ back = true; {} }}.resume rescue $!.message)); "
                        "300_000.times {{}}; Probe.untrace(slow)",
                        ending);
        run_until_gone(run_ruby(program.c_str()));
        EXPECT_EQ(std::exchange(window->text, ""), "7") << ending << std::exchange(machine.serial, "");
    }
}

// Fibers left suspended, here enumerators read to their end, are given up to the collector in the middle of a switch
// of their own. The fibers of later tasks take their places, and are preempted as ever.
TEST_F(SchedulerTest, FibersLeftInTheMiddleOfASwitchLeaveNothingToTheTasksAfterThem) {
    static Scheduler* probed;
    probed = &scheduler;
    Tessarine::Module("Probe").def("preemptible", [] { return probed->in_interpreted_task(); });
    run_until_gone(run_ruby("20_000.times { e = [1].each; e.next; (e.next rescue nil) }; GC.start"));
    std::vector<Pid> later;
    for (int each = 0; each < 300; ++each)
        later.push_back(run_ruby("print Probe.preemptible ? '' : 'x'"));
    run_until_gone(later.back());
    EXPECT_EQ(window->text, "");
}

TEST_F(SchedulerTest, CodeThatHoldsTheProcessorIsAnnouncedOnceAndStoppedByKey) {
    bind_probe();
    ctrl_c_at = {HogWatch::NOTICE_AFTER + 20};
    run_until_gone(run_ruby("Probe.hold(-> { loop {} })"));
    EXPECT_GT(first_read_ahead, HogWatch::PATIENCE);
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(machine.logged("Interrupt"));
}

TEST_F(SchedulerTest, ABracketLeftOpenByOneTaskLeavesTheOthersAlone) {
    const Pid holder = scheduler.spawn("holder", [this] {
        scheduler.enter_interpreter();
        for (;;)
            Fiber::yield();
    });
    std::vector<bool> asked;
    scheduler.spawn("other", [&] {
        for (;; Fiber::yield())
            asked.push_back(scheduler.stop_requested());
    });
    ctrl_c_at = {0};
    scheduler.run_round();
    scheduler.kill(holder);
    scheduler.run_round();
    EXPECT_EQ(asked, (std::vector<bool>{false, false}));
    EXPECT_EQ(first_read_ahead, std::nullopt);
}

// Nothing that a program finds by name, among the symbols or the objects, catches it; nor does the code that resumes
// a fiber of its own, where the second Ctrl+C ended that fiber.
TEST_F(SchedulerTest, ASecondCtrlCGetsPastRescueClausesAndEveryCatch) {
    static constexpr const char* HOLDING = "begin; loop {}; rescue Exception; retry; end";
    const std::string sources[] = {
        HOLDING,
        fmt::format("tags = Symbol.all_symbols.grep(/abort/) + ObjectSpace.each_object(Object).select {{ "
                    "_1.instance_of?(Object) }}; held = proc {{ {} }}; "
                    "loop {{ tags.reduce(held) {{ |inner, tag| proc {{ catch(tag, &inner) }} }}.call }}",
                    HOLDING),
        fmt::format("Fiber.new {{ loop {{ catch {{ {} }} }} }}.resume", HOLDING),
        fmt::format("loop {{ begin; Fiber.new {{ {} }}.resume; rescue Exception; end }}", HOLDING),
        fmt::format("loop {{ begin; Enumerator.new {{ {} }}.next; rescue Exception; end }}", HOLDING),
    };
    for (const auto& source : sources) {
        machine.ticks = 0;
        ctrl_c_at = {5, 30};
        const auto failure = attempt([&] { Tessarine::run(source); });
        ASSERT_TRUE(failure) << source;
        EXPECT_EQ(failure->describe(), "Interrupt: stopped with Ctrl+C") << source;
        EXPECT_EQ(Tessarine::eval("1_000_000.times {}").inspect(), "1000000");
    }
}

// The abort ends the fiber that the program made, and goes on in the program. A ticker in another task goes on too,
// though it puts off the interrupts, which every task shares, while it sleeps.
TEST_F(SchedulerTest, AnAbortThatEndsAFiberEndsOnlyItsOwnProgram) {
    terminal_reads_keys = true;
    static constexpr const char* HOLDING[] = {
        "Fiber.new { loop { begin; loop { }; rescue Interrupt; end } }.resume",
        "Enumerator.new { loop { begin; loop { }; rescue Interrupt; end } }.next",
        "Thread.handle_interrupt(Object => :never) { Fiber.new { loop { begin; loop {}; rescue Interrupt; end } "
        "}.resume }",
    };
    const Pid ticker = scheduler.run_interpreted(
        "ticker",
        [] {
            Tessarine::eval(
                "loop { $ticks = $ticks.to_i + 1; Thread.handle_interrupt(Object => :never) { sleep 0.1 } }");
        },
        window);
    const auto ticks = [] { return std::stoi(Tessarine::eval("$ticks.to_i").inspect()); };
    for (const char* source : HOLDING) {
        // It holds the processor, so the keys are read ahead.
        ctrl_c_at = {machine.ticks + HogWatch::PATIENCE + 10, machine.ticks + HogWatch::PATIENCE + 80};
        run_until_gone(run_ruby(source));
        const int before = ticks();
        EXPECT_TRUE(run_until([&] { return ticks() > before + 3; })) << source;
        EXPECT_TRUE(scheduler.alive(ticker)) << source;
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << source;
    }
}

// The same beside a ticker that is a program of its own, as one run in a terminal is, and with an alarm due behind each
// that is answered: the fiber's end leaves its abort queued for the interpreter while the alarms go on aborting.
TEST_F(SchedulerTest, AnAbortLeavesNothingQueuedForAnotherProgramThoughAlarmsComeBehindIt) {
    terminal_reads_keys = true;
    static constexpr const char* HOLDING[] = {
        "Fiber.new { loop { begin; loop { }; rescue Interrupt; end } }.resume",
        "Fiber.new { loop { begin; loop { }; rescue Interrupt; end } }.transfer",
        "f = Fiber.new { begin; Fiber.yield; rescue; end; loop { begin; loop { }; rescue Interrupt; end } }; f.resume; "
        "f.raise 'x'",
        "Enumerator.new { loop { begin; loop { }; rescue Interrupt; end } }.next",
    };
    bind_probe();
    typing = &ctrl_c_at;
    const ScopeExit typed([] { typing = nullptr; });
    const Pid ticker = run_ruby("null = File.open(File::NULL, 'w'); null.sync = true; "
                                "4000.times { |i| $ticks = i; null.puts \"tick #{i}.\"; sleep 0.1 }");
    const auto ticks = [] { return std::stoi(Tessarine::eval("$ticks.to_i").inspect()); };
    for (const char* source : HOLDING) {
        rings = 2;
        expect_abort_to_end_only(source, ticker, ticks);
    }
}

// The same with the alarm due where the booted machine has it: as the resumer gives the ended fiber's stack back,
// before it looks in the queue, and again while the abort goes on from there. The ticker is a program of its own too,
// with its own window, as one run in another terminal is.
TEST_F(SchedulerTest, AnAbortLeavesNothingQueuedThoughTheAlarmRingsAsTheFibersStackIsGivenBack) {
    terminal_reads_keys = true;
    static constexpr const char* HOLDING[] = {
        "Fiber.new { loop { begin; loop { }; rescue Interrupt; end } }.resume",
        "f = Fiber.new { begin; Fiber.yield; rescue; end; loop { begin; loop { }; rescue Interrupt; end } }; f.resume; "
        "f.raise 'x'",
        "Enumerator.new { loop { begin; loop { }; rescue Interrupt; end } }.next",
    };
    typing = &ctrl_c_at;
    const ScopeExit typed([] {
        typing = nullptr;
        rings_after_a_stack = rings_at_allocations = 0;
    });
    const auto ticker_window = std::make_shared<Recorder>();
    // Ruby looks in the queue at every write to a file, and so the ticker's next tick would end it.
    const Pid ticker = scheduler.run_interpreted(
        "ticker",
        [] {
            Tessarine::Session().feed("null = File.open(File::NULL, 'w'); null.sync = true; "
                                      "4000.times { |i| null.puts i; print \"tick #{i}.\"; sleep 0.1 }");
        },
        ticker_window);
    const auto ticks = [&] { return static_cast<int64_t>(std::ranges::count(ticker_window->text, '.')); };
    for (const char* source : HOLDING) {
        rings_after_a_stack = 8;
        expect_abort_to_end_only(source, ticker, ticks);
        EXPECT_EQ(rings_after_a_stack, 0) << source;
    }
}

// A program that holds on in a fiber of its own making, stopped by two Ctrl+C, read ahead where it holds the processor
// and typed in its terminal where it is preempted, whatever way its code leaves that fiber.
TEST_F(SchedulerTest, TheAbortGoesOnWhicheverWayTheCodeLeavesAFiber) {
    terminal_reads_keys = true;
    static constexpr const char* HOLDING = "begin; loop {}; rescue Exception; retry; end";
    const std::string sources[] = {
        // Each way out of a fiber that a program made, and through a call to the system that converts. What the
        // abort leaves them is never an exception that the program can rescue.
        fmt::format("loop {{ begin; Fiber.new {{ {} }}.transfer; rescue Exception; $kept = $!; end }}", HOLDING),
        fmt::format("loop {{ begin; f = Fiber.new {{ begin; Fiber.yield; rescue; end; {} }}; f.resume; f.raise 'x'; "
                    "rescue Exception; $kept = $!; end }}",
                    HOLDING),
        fmt::format("o = Object.new; o.define_singleton_method(:to_int) {{ {} }}; "
                    "Fiber.new {{ loop {{ begin; Probe.take(o); rescue Exception; $kept = $!; end }} }}.resume",
                    HOLDING),
        fmt::format("loop {{ Fiber.new {{ begin; {}; ensure; Fiber.yield; end }}.resume; $kept = :resumed }}", HOLDING),
    };
    bind_probe();
    for (const auto& source : sources) {
        ctrl_c_at = {machine.ticks + HogWatch::PATIENCE + 10, machine.ticks + HogWatch::PATIENCE + 30};
        given_back_by = ctrl_c_at.back() + 5000;
        run_until_gone(run_ruby(source.c_str()));
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << source;
        EXPECT_EQ(Tessarine::eval("$kept.inspect.tap { $kept = nil }").as<std::string>(), "nil") << source;
    }
}

// Each Ctrl+C would end one of its ensure clauses, each of which starts over, and millions are left. The third ends the
// program, wherever it is; nothing of it stays behind to hold up the programs after it.
constexpr const char* ENDLESS = "def f(n) = n == 0 ? loop { begin; loop {}; rescue Interrupt; end } : "
                                "(begin; f(n - 1); ensure; f(n - 1); end); ";

TEST_F(SchedulerTest, TheThirdCtrlCEndsAProgramWhateverItsEnsureClausesDo) {
    terminal_reads_keys = true;
    static constexpr const char* PLACES[] = {
        "Fiber.new { f(22) }.resume",
        "Enumerator.new { f(22) }.next",
        "o = Object.new; def o.to_int = f(22); Fiber.new { Probe.take(o) }.resume",
        "Fiber.new { Fiber.new { Fiber.yield }.resume; f(22) }.resume",
    };
    bind_probe();
    spawn_desktop();
    for (const char* place : PLACES) {
        const Ticks now = machine.ticks + HogWatch::PATIENCE;
        ctrl_c_at = {now + 10, now + 20, now + 30};
        run_until_gone(run_ruby((std::string(ENDLESS) + place).c_str()));
        // As when it is killed, what ran it records how it ended.
        EXPECT_EQ(machine.serial, "") << place;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }
}

// A program ended inside the conversion of an argument, by its own `to_str`, leaves nothing of what the call had
// converted of the others (one of them, in whichever order they are converted), wherever the call was made, and
// whatever the program does to an array among them. On the
// task's own fiber, or on one that it resumed, the program is preempted, so the stops come from its terminal.
TEST_F(SchedulerTest, TheThirdCtrlCInsideAConversionLosesNothingThatTheCallHadConverted) {
    struct Row {
        const char* place;
        bool on_task_fiber;
    };
    static constexpr Row ROWS[] = {
        {"Probe.texts(big, o, big)", true},
        {"Fiber.new { Probe.texts(big, o, big) }.resume", true},
        {"Probe.hold(-> { Probe.texts(big, o, big) })", false},
        {"Fiber.new { Probe.join([big, o]) }.resume", true},
        // An element before it that shrinks the array has it coerced all the same.
        {"e = Object.new; def e.to_str = ''; s = Object.new; def s.to_str = ($a.pop; $a = nil; ''); "
         "Fiber.new { Probe.join($a = [e, s, big, o]) }.resume",
         true},
    };
    bind_probe();
    spawn_desktop();
    for (const auto& [place, on_task_fiber] : ROWS) {
        Tessarine::collect_garbage();
        const size_t before = __sanitizer_get_current_allocated_bytes();
        const std::string source =
            fmt::format("{}big = 'x' * 8_000_000; o = Object.new; def o.to_str = f(22); {}", ENDLESS, place);
        const Pid pid = run_ruby(source.c_str());
        stop_three_times(pid, on_task_fiber);
        ASSERT_TRUE(run_until([&] { return !scheduler.alive(pid); })) << place;
        EXPECT_EQ(machine.serial, "") << place;
        Tessarine::collect_garbage();
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 4 * MIB) << place;
    }
    expect_sharing_until_stopped(run_ruby("loop {}"));
}

// A task ended while a native frame on its stack holds a handle, that frame dropped unwound: whatever the frame was
// doing for the task, and however the task ended, neither the handle nor what it holds stays behind. The frames: the
// one that asks for a program's last value, whose `inspect` waits; a bound call whose argument, called back, waits,
// on the task's own fiber or on one of the program's; a console session on the task's stack; and a live call in a
// native task, whose callback under a bound call three Ctrl+C give up. Killed from outside, the program waits in a
// sleep; ended by three Ctrl+C, it holds out against the first two. What the program held counts no more once it has
// ended, however it was ended.
TEST_F(SchedulerTest, ATaskEndedWhileItsNativeFramesHoldHandlesKeepsNothingOfThem) {
    enum class Frame { LAST_VALUE, PLAIN, SESSION, LIVE_CALL };
    enum class End { KILLED, STOPPED_ON_TASK_FIBER, STOPPED_ELSEWHERE };
    struct Row {
        const char* place;
        Frame frame;
        End end;
    };
    using enum End;
    static constexpr Row ROWS[] = {
        {"Waiting.new(big)", Frame::LAST_VALUE, KILLED},
        {"Holding.new(big)", Frame::LAST_VALUE, STOPPED_ON_TASK_FIBER},
        {"Probe.call(-> { big.size; WAIT })", Frame::PLAIN, KILLED},
        {"Probe.call(-> { big.size; $waiting = true; f(22) })", Frame::PLAIN, STOPPED_ON_TASK_FIBER},
        {"Fiber.new { Probe.call(-> { big.size; $waiting = true; f(22) }) }.resume", Frame::PLAIN,
         STOPPED_ON_TASK_FIBER},
        {"Fiber.new { Probe.call(-> { big.size; WAIT }) }.resume", Frame::PLAIN, KILLED},
        {"Fiber.new { Probe.call(-> { big.size; WAIT }) }.transfer", Frame::PLAIN, KILLED},
        {"Fiber.new { Fiber.new { big.size; $waiting = true; f(22) }.resume }.transfer", Frame::PLAIN,
         STOPPED_ON_TASK_FIBER},
        {"Probe.call(-> { big.size; WAIT })", Frame::SESSION, KILLED},
        {"Probe.call(-> { big.size; f(22) })", Frame::LIVE_CALL, STOPPED_ELSEWHERE},
    };
    static const std::string WAIT = "$waiting = true; sleep 100";
    // Its method is its class's: Ruby's cache of the methods that C calls would keep an object's own method, and so the
    // object, until some other call takes its place there.
    Tessarine::eval("class Waiting; def initialize(big) = @big = big; def inspect = ($waiting = true; sleep 100); end; "
                    "class Holding < Waiting; def inspect = Fiber.new { $waiting = true; f(22) }.resume; end");
    bind_probe();
    spawn_desktop();
    for (const auto& [place, frame, end] : ROWS) {
        SCOPED_TRACE(place);
        std::string source = fmt::format("{}big = 'x' * 8_000_000; {}", ENDLESS, place);
        if (const size_t wait = source.find("WAIT"); wait != std::string::npos)
            source.replace(wait, 4, WAIT);
        Tessarine::eval("$waiting = false");
        Tessarine::collect_garbage();
        const size_t handles = Tessarine::held_handles(), bytes = __sanitizer_get_current_allocated_bytes();
        // What the floors of the programs that run lack, which an ended program's would add to for good.
        const int64_t kept = Tessarine::Scheduling::kept_for_other_programs();
        const auto body = [frame, source] {
            switch (frame) {
            case Frame::LAST_VALUE: Tessarine::eval(source).inspect(); break;
            case Frame::PLAIN:
            case Frame::LIVE_CALL: Tessarine::eval(source); break;
            case Frame::SESSION: Tessarine::Session().feed(source); break;
            }
        };
        const auto live_call = [&scheduler = scheduler, body] {
            scheduler.enter_live_call();
            const auto given_up = attempt(body);
            scheduler.leave_live_call();
        };
        const Pid pid = frame == Frame::LIVE_CALL ? scheduler.spawn("live", live_call)
                                                  : scheduler.run_interpreted("program", body, window);
        // Elsewhere the program holds the processor until the Ctrl+C read ahead for it.
        if (end != STOPPED_ELSEWHERE) {
            ASSERT_TRUE(run_until([] { return Tessarine::eval("$waiting").as<bool>(); }));
        }
        if (end == KILLED) {
            EXPECT_TRUE(scheduler.kill(pid));
        } else {
            stop_three_times(pid, end == STOPPED_ON_TASK_FIBER);
            given_back_by = machine.ticks + HogWatch::PATIENCE + 5000;
        }
        ASSERT_TRUE(run_until([&] { return !scheduler.alive(pid); }));
        given_back_by.reset();
        // Its task goes at the end of the round.
        scheduler.run_round();
        machine.serial.clear();
        Tessarine::collect_garbage();
        EXPECT_EQ(Tessarine::held_handles(), handles);
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 4 * MIB);
        EXPECT_EQ(Tessarine::Scheduling::kept_for_other_programs(), kept);
    }
    expect_sharing_until_stopped(run_ruby("loop {}"));
}

// What the system's calls below did once the Ruby that they ran had failed.
std::string left_by_call;
bool owned_given_back = false;

// Native code that runs Ruby and must finish whole: inside a hold, and with what only its destructors give back.
void bind_native_calls() {
    Tessarine::Module("Native")
        .def("hold",
             [](Tessarine::Value block) {
                 const Scheduler::Held held;
                 const auto failure = attempt([&] { Tessarine::call(block, "call"); });
                 left_by_call = failure ? failure->describe() : "returned";
             })
        .def("own", [](Tessarine::Value block) {
            const auto owned = std::make_unique<std::string>(1000, 'x');
            const ScopeExit given_back([] { owned_given_back = true; });
            return Tessarine::call(block, "call");
        });
}

// Under the system's calls the third Ctrl+C ends the Ruby that they run, its ensure clauses unrun, and nothing of the
// program runs after them; but their native code goes on from the failure, as from any other, and unwinds. A native
// task's call ends alone, and the task goes on. Nothing held, pinned or counted stays behind for the code after them.
TEST_F(SchedulerTest, TheThirdCtrlCEndsTheRubyUnderTheSystemsCallsWhichFinishWhole) {
    struct Row {
        const char* place;
        const char* left_by_call;
        bool owns;
    };
    static constexpr Row ROWS[] = {
        {"Native.hold(-> { f(22) })", "Interrupt: stopped with Ctrl+C", false},
    };
    bind_probe();
    bind_native_calls();
    spawn_desktop();
    for (const auto& [place, left, owns] : ROWS) {
        left_by_call.clear();
        owned_given_back = false;
        const Ticks now = machine.ticks + HogWatch::PATIENCE;
        ctrl_c_at = {now + 10, now + 20, now + 30};
        given_back_by = ctrl_c_at.back() + 5000;
        run_until_gone(run_ruby(fmt::format("{}{}; print 'went on'", ENDLESS, place).c_str()));
        EXPECT_EQ(left_by_call, left) << place;
        EXPECT_EQ(owned_given_back, owns) << place;
        EXPECT_EQ(std::exchange(window->text, ""), "") << place;
        EXPECT_EQ(machine.serial, "") << place;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }

    // On the task's own fiber, or on one that it resumed, which is preempted meanwhile, so the stops come from the
    // terminal of the program.
    for (const char* place :
         {"Native.own(-> { Probe.take(o) })", "Fiber.new { Native.own(-> { Probe.take(o) }) }.resume"}) {
        owned_given_back = false;
        const std::string own =
            fmt::format("{}o = Object.new; def o.to_int = f(22); {}; print 'went on'", ENDLESS, place);
        const Pid pid = run_ruby(own.c_str());
        for (int stops = 0; stops < 3; ++stops) {
            for (int round = 0; round < 5; ++round)
                scheduler.run_round();
            scheduler.stop(pid);
        }
        ASSERT_TRUE(run_until([&] { return !scheduler.alive(pid); })) << place;
        EXPECT_TRUE(owned_given_back) << place;
        EXPECT_EQ(std::exchange(window->text, ""), "") << place;
        EXPECT_EQ(machine.serial, "") << place;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }

    // A live app's call in the desktop's task: the next call has the next Ctrl+C as its first.
    std::vector<std::string> answers;
    const std::string endless = std::string(ENDLESS) + "f(22)";
    scheduler.spawn("live", [&] {
        for (const std::string& source : {endless, std::string("begin; loop {}; rescue Interrupt; :rescued; end")}) {
            scheduler.enter_live_call();
            const ScopeExit leave([&] { scheduler.leave_live_call(); });
            const auto failure = attempt([&] { answers.push_back(Tessarine::eval(source).inspect()); });
            if (failure)
                answers.push_back(failure->describe());
        }
        for (;;)
            Fiber::yield();
    });
    const Ticks now = machine.ticks + HogWatch::PATIENCE;
    ctrl_c_at = {now + 10, now + 20, now + 30, now + 30 + 3 * HogWatch::PATIENCE};
    given_back_by = ctrl_c_at.back() + 5000;
    ASSERT_TRUE(run_until([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"Interrupt: stopped with Ctrl+C", ":rescued"}));
    expect_sharing_until_stopped(run_ruby("loop {}"));
}

// The fiber of an evaluation that three Ctrl+C gave up, kept by the program: dead to the programs after it, whatever
// they do to it.
TEST_F(SchedulerTest, AFiberGivenUpIsDeadToEveryProgram) {
    terminal_reads_keys = true;
    static constexpr const char* PLACES[] = {
        "Native.hold(-> { $kept = Fiber.current; f(22) })",
        "Fiber.new { Native.own(-> { $kept = Fiber.current; f(22) }) }.resume",
        "Fiber.new { $kept = Fiber.current; f(22) }.resume",
    };
    bind_native_calls();
    spawn_desktop();
    for (const char* place : PLACES) {
        const Ticks now = machine.ticks + HogWatch::PATIENCE;
        ctrl_c_at = {now + 10, now + 20, now + 30};
        given_back_by = ctrl_c_at.back() + 5000;
        const std::string source = fmt::format("{}{}", ENDLESS, place);
        run_until_gone(run_ruby(source.c_str()));
        const Pid pid = run_ruby("print %i[resume raise transfer].map { |how| begin; $kept.send(how); "
                                 "rescue FiberError; :refused; end }.inspect");
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "[:refused, :refused, :refused]") << place;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << place;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }
}

// A task killed from outside, as another program kills it, while its Ruby waits on the task's own fiber or on one that
// stands in for it under a bound call: no program can wake either fiber or make a task of it, since the native frames
// that they would return to are gone with the task. Nor may a fiber become a task that is a living task's own or that
// its call waits for, since that task's code and frames would then run in two.
TEST_F(SchedulerTest, NoProgramWakesOrAdoptsTheFibersOfAKilledTaskOrALivingOne) {
    static constexpr const char* PLACES[] = {
        "$kept = Fiber.current; sleep 100",
        "o = Object.new; def o.to_int = ($kept = Fiber.current; sleep 100; 1); Probe.take(o)",
    };
    bind_probe();
    spawn_desktop();
    const auto kept = [] { return Tessarine::eval("$kept").raw() != Tessarine::RAW_NIL; };
    const auto adopt_kept = [&] { return attempt([&] { scheduler.adopt("adopted", Tessarine::eval("$kept")); }); };
    for (const char* place : PLACES) {
        Tessarine::eval("$kept = nil");
        const Pid living = run_ruby(place);
        ASSERT_TRUE(run_until(kept)) << place;
        const auto refused = adopt_kept();
        EXPECT_EQ(refused ? refused->describe() : "adopted", "FiberError: the fiber belongs to a task already")
            << place;

        EXPECT_TRUE(scheduler.kill(living));
        run_until_gone(living);
        run_until_gone(run_ruby("print %i[resume raise transfer].map { |how| begin; $kept.send(how); "
                                "rescue FiberError; :refused; end }.inspect"));
        EXPECT_EQ(std::exchange(window->text, ""), "[:refused, :refused, :refused]") << place;
        const auto dead = adopt_kept();
        EXPECT_EQ(dead ? dead->describe() : "adopted", "FiberError: dead fiber called") << place;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << place;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }
}

Scheduler* adopting = nullptr;

void bind_adopt(Scheduler& scheduler) {
    adopting = &scheduler;
    Tessarine::Module("Sched").def("adopt", [](std::string name, Tessarine::Value fiber) {
        return adopting->adopt(std::move(name), std::move(fiber));
    });
}

// Every way into a fiber, tried by one program against each kind of fiber that it can find. Only those that programs
// make are any program's to use; one that is a living task's own, the system's tasks' included, or that a task's
// calls wait for, or one given up, is refused with FiberError, and the code that waits there hears nothing of it and
// goes on in its own task.
TEST_F(SchedulerTest, NoWayIntoAFiberReachesOneThatIsNotAProgramsToUse) {
    static const std::string WAIT = "loop { begin; sleep 0.05; rescue Exception => e; $heard << e.message; end }";
    // The ways, each as a program tries it on $kept, or on $enum, the enumerator whose fiber it is.
    static const std::string TRY =
        "print [-> { $kept.resume }, -> { $kept.transfer }, -> { $kept.raise(FiberError, 'forged') }, "
        "-> { $enum ? $enum.next : :none }, -> { Sched.adopt('adopted', $kept) }].map { |way| begin; "
        "way.call == :none ? :none : :went_in; rescue FiberError => e; e.message == 'forged' ? :went_in : :refused; "
        "end }.inspect";
    // The same ways into fibers that the program makes itself.
    static const std::string TRY_FREE =
        "main = Fiber.current; f = Fiber.new { Fiber.yield }; f.resume; "
        "print [-> { Fiber.new { :free }.resume }, -> { Fiber.new { main.transfer(:free) }.transfer }, "
        "-> { f.raise(FiberError, 'forged') }, -> { Enumerator.new { |y| y << :free }.next }, "
        "-> { Sched.adopt('adopted', Fiber.new {}) }].map { |way| begin; way.call; :went_in; "
        "rescue FiberError => e; e.message == 'forged' ? :went_in : :refused; end }.inspect";
    // Who makes the fiber: a program that waits beside the one that tries, the system, or the one that tries.
    enum class Maker { PROGRAM, SYSTEM_TASK, KILLED_PROGRAM, ROOT, TRIER };
    struct Row {
        const char* kind;
        Maker maker;
        // What makes $kept, where WAIT stands for the wait, or TRY for the trying when the trier makes it.
        const char* made;
        const char* tried;
    };
    using enum Maker;
    static constexpr const char* REFUSED = "[:refused, :refused, :refused, :none, :refused]";
    static constexpr Row ROWS[] = {
        {"a task's own", PROGRAM, "$kept = Fiber.current; WAIT", REFUSED},
        {"an enumerator's that is a task's own", PROGRAM,
         "$enum = Enumerator.new { |y| $kept = Fiber.current; y << 0; WAIT }; $enum.next; Sched.adopt('own', $kept); "
         "WAIT",
         "[:refused, :refused, :refused, :refused, :refused]"},
        {"the system task's", SYSTEM_TASK, "", REFUSED},
        {"a stand-in's", PROGRAM, "o = Object.new; def o.to_int = ($kept = Fiber.current; WAIT; 1); Probe.take(o)",
         REFUSED},
        {"a held call's", TRIER, "Probe.hold(-> { $kept = Fiber.current; Fiber.new { TRY }.resume })", REFUSED},
        {"a given-up one", KILLED_PROGRAM, "$kept = Fiber.current; WAIT", REFUSED},
        {"an ended one", TRIER, "$kept = Fiber.new {}; $kept.resume; TRY", REFUSED},
        {"the one that the system starts on and steps the tasks from", ROOT, "", REFUSED},
        // A transfer back into it, or a raise, is how it goes on; but a task made of it would fail at its first step.
        {"one in the middle of a transfer", TRIER,
         "main = Fiber.current; $kept = Fiber.new { loop { begin; main.transfer; rescue FiberError; end } }; "
         "$kept.transfer; TRY",
         "[:refused, :went_in, :went_in, :none, :refused]"},
        {"a program's own", TRIER, "TRY_FREE", "[:went_in, :went_in, :went_in, :went_in, :went_in]"},
    };
    const auto written = [](std::string source) {
        for (const auto& [name, text] : {std::pair{"TRY_FREE", TRY_FREE}, {"TRY", TRY}, {"WAIT", WAIT}})
            for (size_t at; (at = source.find(name)) != std::string::npos;)
                source.replace(at, std::string_view(name).size(), text);
        return source;
    };
    bind_probe();
    bind_adopt(scheduler);
    spawn_desktop();
    const auto kept = [] { return Tessarine::eval("$kept").raw() != Tessarine::RAW_NIL; };
    for (const auto& [kind, maker, made, tried] : ROWS) {
        SCOPED_TRACE(kind);
        Tessarine::eval("$kept = $enum = nil; $heard = []");
        given_back_by = machine.ticks + 5000;
        std::optional<Pid> waiting;
        bool system_ends = false;
        // Kept for as long as the task runs it.
        std::string source = written(made);
        if (maker == SYSTEM_TASK) {
            Tessarine::eval("$before = ObjectSpace.each_object(Fiber).to_a");
            waiting = scheduler.spawn(
                "disk",
                [&] {
                    Tessarine::call(Tessarine::eval("-> (fiber) { $kept = fiber }"), "call",
                                    Tessarine::Value(Tessarine::current_fiber()));
                    for (; !system_ends; Fiber::yield())
                        ++others;
                },
                Task::Kind::SYSTEM);
            ASSERT_TRUE(run_until(kept));
            // ObjectSpace shows no program the task's fiber: it is had from the task itself.
            EXPECT_EQ(Tessarine::eval("(ObjectSpace.each_object(Fiber).to_a - $before).include?($kept)").inspect(),
                      "false");
        } else if (maker == ROOT) {
            // Ruby run from here runs on a fiber of its own.
            Tessarine::call(Tessarine::eval("-> (fiber) { $kept = fiber }"), "call",
                            Tessarine::Value(Tessarine::current_fiber()));
        } else if (maker != TRIER) {
            waiting = run_ruby(source.c_str());
            ASSERT_TRUE(run_until(kept));
            if (maker == KILLED_PROGRAM) {
                EXPECT_TRUE(scheduler.kill(*waiting));
                run_until_gone(*waiting);
                waiting.reset();
                // Given up, it still shows none of the frames that it holds.
                EXPECT_EQ(Tessarine::eval("ObjectSpace.each_object(Fiber).include?($kept)").inspect(), "false");
            }
        }
        const std::string trier = maker == TRIER ? source : TRY;
        run_until_gone(run_ruby(trier.c_str()));
        EXPECT_EQ(std::exchange(window->text, ""), tried);
        EXPECT_EQ(Tessarine::eval("$heard.inspect").as<std::string>(), "[]");
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
        if (waiting) {
            EXPECT_TRUE(scheduler.alive(*waiting));
            others = 0;
            for (int round = 0; round < 5; ++round)
                scheduler.run_round();
            EXPECT_EQ(others, maker == SYSTEM_TASK ? 10 : 5);
        }
        system_ends = true;
        for (const auto& task : std::vector(scheduler.tasks()))
            if (task->pid() == waiting || task->name() == "own" || task->name() == "adopted")
                scheduler.kill(task->pid());
        EXPECT_TRUE(run_until(
            [&] { return !pid_of("own") && !pid_of("adopted") && (!waiting || !scheduler.alive(*waiting)); }));
        given_back_by.reset();
    }
    expect_sharing_until_stopped(run_ruby("loop {}"));
}

// A callback evaluated on a fiber that stands in for the task's, preempted there, with an alarm due as the task's own
// fiber has the processor back: the task yields in its turn, and the callback goes on whole once it is woken.
TEST_F(SchedulerTest, ACallbackPreemptedWithAnAlarmOnTheWayBackGoesOn) {
    bind_probe();
    for (int alarms = 1; alarms <= 4; ++alarms) {
        const std::string source = fmt::format(
            "print Probe.call(-> {{ Probe.alarms({}); 200_000.times {{}}; :whole }}); print ' went on'", alarms);
        const Pid pid = run_ruby(source.c_str());
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "whole went on") << alarms;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << alarms;
    }
}

// Each stop of the task due just as its own fiber is handed the processor back, in native code where it waits for the
// callback's stand-in that was preempted: the stop is the stand-in's, which has it at its next alarm. While the program
// lives the task's calls hold the stand-in, and once its third stop has ended the program the stand-in is given up.
TEST_F(SchedulerTest, AStopDueAsTheTaskWaitsForItsPreemptedStandInIsTheStandIns) {
    // The stop that is due there: the Ctrl+C, which the callback rescues, the second, which runs its ensure clause,
    // and the third, which ends the program.
    static constexpr int STOPS[] = {1, 2, 3};
    // Alarms to ring at the next steps of the program, and what its calls held of the stand-in at each: the desktop
    // beside it is in no call.
    static int due = 0;
    static Tessarine::Raw stand_in = Tessarine::RAW_NIL;
    static std::vector<std::string> held;
    Task::on_resuming = [] {
        const auto& calls = *Tessarine::running_calls;
        if (calls.depth == 0)
            return;
        if (stand_in != Tessarine::RAW_NIL)
            held.push_back(fmt::format("{} {}", std::ranges::count(calls.interpreting, stand_in),
                                       std::ranges::count(calls.pins, stand_in, &Tessarine::SystemCalls::Pin::fiber)));
        if (due > 0)
            --due, std::raise(SIGALRM);
    };
    const ScopeExit unhook([] { Task::on_resuming = nullptr; });
    bind_probe();
    spawn_desktop();
    for (const int hooked : STOPS) {
        SCOPED_TRACE(hooked);
        Tessarine::eval("$kept = nil; $seen = []");
        stand_in = Tessarine::RAW_NIL;
        held.clear();
        const Pid pid =
            run_ruby("Probe.call(-> { $kept = Fiber.current; begin; loop { begin; loop {}; rescue Interrupt; "
                     "$seen << :rescued; end }; ensure; $seen << :aborted; loop {}; end })");
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$kept").raw() != Tessarine::RAW_NIL; }));
        stand_in = Tessarine::eval("$kept").raw();
        const auto answered = [&](int64_t stops) {
            return !scheduler.alive(pid) || Tessarine::eval("$seen.size").as<int64_t>() >= stops;
        };
        for (int stop = 1; stop <= 3 && scheduler.alive(pid); ++stop) {
            SCOPED_TRACE(stop);
            // A round first, so that the stand-in is back in its loop: each step of the task ends with it preempted.
            scheduler.run_round();
            due = stop == hooked ? 1 : 0;
            scheduler.stop(pid);
            EXPECT_TRUE(run_until([&] { return answered(stop); }));
            EXPECT_EQ(due, 0);
        }
        run_until_gone(pid);
        EXPECT_EQ(Tessarine::eval("$seen.inspect").as<std::string>(), "[:rescued, :aborted]");
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(std::ranges::count(held, "1 1"), std::ssize(held)) << fmt::format("{}", fmt::join(held, ", "));
        stand_in = Tessarine::RAW_NIL;
        run_until_gone(run_ruby("print %i[resume raise transfer].map { |how| begin; $kept.send(how, *('in' if how == "
                                ":raise)); rescue FiberError; :refused; end }.inspect"));
        EXPECT_EQ(std::exchange(window->text, ""), "[:refused, :refused, :refused]");
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
    }
    expect_sharing_until_stopped(run_ruby("loop {}"));
}

// A callback under a bound call that sleeps and rescues each Interrupt meets no alarm: its pauses carry the second and
// third stops, which end the program, whether the call is made on the task's own fiber, on one of the program's that
// the task resumed, whose sleep lets the others run as the task's own does, or in what holds the processor, where the
// stops are read ahead. No real alarm rings meanwhile, since one that landed in the callback's Ruby would answer the
// stops there.
TEST_F(SchedulerTest, ThreeStopsEndACallbackThatSleepsUnderABoundCall) {
    struct Row {
        const char* place;
        bool on_task_fiber;
    };
    static constexpr Row ROWS[] = {{"Probe.take(o)", true},
                                   {"Fiber.new { Probe.take(o) }.resume", true},
                                   {"Probe.hold(-> { Fiber.new { Probe.take(o) }.resume })", false}};
    bind_probe();
    spawn_desktop();
    for (const auto& [place, on_task_fiber] : ROWS) {
        const std::string source =
            fmt::format("o = Object.new; def o.to_int = (loop {{ begin; sleep 0.05; rescue Interrupt; end }}; 1); {}; "
                        "print 'went on'",
                        place);
        machine.alarms_ring = false;
        const Pid pid = run_ruby(source.c_str());
        stop_three_times(pid, on_task_fiber);
        if (!on_task_fiber)
            given_back_by = ctrl_c_at.back() + 5000;
        EXPECT_TRUE(run_until([&] { return !scheduler.alive(pid); })) << place;
        given_back_by.reset();
        machine.alarms_ring = true;
        EXPECT_EQ(std::exchange(window->text, ""), "") << place;
        // The abort of the second stop ends it, or the third does as a kill.
        const std::string said = std::exchange(machine.serial, "");
        EXPECT_TRUE(said.empty() || said == "task program: Interrupt: stopped with Ctrl+C\n") << place << said;
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }
}

// A call from a task into the system's code that runs Ruby code aside, here one that rescues Interrupt. That code has
// the stop once, and the task's own code has it as the call returns; a call that goes on is still preempted, and the
// next stop aborts it.
TEST_F(SchedulerTest, ABoundCallThatSwallowsTheStopHandsItToTheTasksOwnCode) {
    Tessarine::Module("Aside")
        .def("once", [] { Tessarine::eval("begin; loop {}; rescue Interrupt; end"); })
        .def("ever", [] { Tessarine::eval("loop { begin; loop {}; rescue Interrupt; end }"); });
    spawn_desktop();
    for (const char* call : {"once", "ever"}) {
        const Pid pid = run_ruby(call == std::string("once") ? "Aside.once; print 'went on'; loop {}"
                                                             : "Aside.ever; print 'went on'; loop {}");
        for (int stops = 0; stops < 2 && scheduler.alive(pid); ++stops) {
            run_until([&] {
                return std::ranges::any_of(scheduler.tasks(),
                                           [&](const auto& task) { return task->pid() == pid && task->runs() > 3; });
            });
            scheduler.stop(pid);
            others = 0;
            for (int round = 0; round < 5; ++round)
                scheduler.run_round();
            EXPECT_EQ(others, 5) << call;
        }
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "") << call;
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << call;
    }
}

// Once the task's sink is gone, what it prints reaches nobody: neither the log nor the console's sink.
TEST_F(SchedulerTest, OutputReachesTheTasksOwnSinkWholeAndNobodyOnceItIsGone) {
    const auto shared = std::make_shared<Recorder>();
    Console::set_sink(shared);
    const Pid pid = run_ruby("print 'x' * 1_000_000; sleep 0.02; print 'late'");
    while (window->text.size() < 1'000'000) {
        const size_t before = window->text.size();
        scheduler.run_round();
        ASSERT_LT(window->text.size() - before, 256u * 1024);
    }
    window.reset();
    run_until_gone(pid);
    EXPECT_EQ(unclaimed.text, "");
    EXPECT_EQ(shared->text, "");
    EXPECT_EQ(Console::sink(), shared);
}

// Each way that a task's Ruby runs, against the first, second and third stop, where the code rescues Interrupt each
// time and has more ensure clauses than the stops get through, each of which starts over. Wherever the code runs, its
// own fiber too, it is left past its rescue clauses by the second stop, and given up by the third with its ensure
// clauses unrun: the whole program, or a native task's call alone, after which the task's next call has a first stop
// again. The ensure clauses that the abort runs may sleep, as they may spin, until the third. Beside every row a
// ticker, a program of its own as one run in another terminal, goes on ticking and is never ended, and
// the next program is preempted and stopped once by one stop.
TEST_F(SchedulerTest, EachStopDoesToEachWayOfRunningRubyWhatItPromises) {
    // What a stop leaves of the code.
    enum class Outcome { RESCUED, ABORTED, ENDED, CALL_ENDED };
    // Typed in the program's terminal while it is preempted, or read ahead from the keyboard while the code holds the
    // processor.
    enum class Typed { IN_TERMINAL, READ_AHEAD };
    struct Row {
        const char* way;
        // The program that runs f(16), or none for a native task's call.
        const char* place;
        const char* wait;
        Typed typed;
        std::array<Outcome, 3> outcomes;
    };
    using enum Outcome;
    using enum Typed;
    static constexpr const char* CALLBACK = "o = Object.new; def o.to_int = (f(16); 1); Probe.take(o)";
    static constexpr Row ROWS[] = {
        {"the task's own fiber", "f(16)", "loop {}", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"a program's fiber", "Fiber.new { f(16) }.resume", "loop {}", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"a program's fiber that the abort ends",
         "f(16)",
         "Fiber.new { loop {} }.resume",
         IN_TERMINAL,
         {RESCUED, ABORTED, ENDED}},
        {"a callback on a stand-in", CALLBACK, "loop {}", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"a held operation", "Probe.hold(-> { f(16) })", "loop {}", READ_AHEAD, {RESCUED, ABORTED, ENDED}},
        {"a native task's call", nullptr, "loop {}", READ_AHEAD, {RESCUED, ABORTED, CALL_ENDED}},
        {"a native task's call that sleeps", nullptr, "sleep 0.5", READ_AHEAD, {RESCUED, ABORTED, CALL_ENDED}},
        {"a pause", "f(16)", "sleep 0.5", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"a pause under a bound call", CALLBACK, "sleep 0.5", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        // Each lets the window catch up, where the stop typed meanwhile comes.
        {"print", "f(16)", "print 'x' * 40_000", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"puts", "f(16)", "puts 'x' * 40_000", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"p", "f(16)", "p 'x' * 40_000", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"$stdout.write", "f(16)", "$stdout.write('x' * 40_000)", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
        {"print under a bound call", CALLBACK, "print 'x' * 40_000", IN_TERMINAL, {RESCUED, ABORTED, ENDED}},
    };
    static constexpr const char* NAMES[] = {"rescued", "aborted", "ended", "call ended"};
    // An abort may go on through the ensure clauses that it meets, so those that it ran in a row tell of one.
    static constexpr const char* ENSURING =
        "def f(n) = n == 0 ? loop {{ begin; $waits += 1; {}; rescue Interrupt; $seen << :rescued; end }} : "
        "(begin; f(n - 1); ensure; $seen << :aborted if $seen.last != :aborted; f(n - 1); end); ";

    bind_probe();
    spawn_desktop();
    // It puts off its interrupts while it sleeps, so that it looks in the queue that every task shares as it wakes.
    const auto ticker_sink = std::make_shared<Recorder>();
    const Pid ticker = scheduler.run_interpreted(
        "ticker",
        [] { Tessarine::eval("loop { print '.'; Thread.handle_interrupt(Object => :never) { sleep 0.1 } }"); },
        ticker_sink);
    const auto waits = [] { return std::stoi(Tessarine::eval("$waits").inspect()); };
    for (const auto& [way, place, wait, typed, outcomes] : ROWS) {
        SCOPED_TRACE(way);
        Tessarine::eval("$seen = []; $waits = 0");
        const std::string code = fmt::format(fmt::runtime(ENSURING), wait);
        // No real alarm rings in code that sleeps or prints, since one would answer the stops there and not its
        // pauses or the waits for its window.
        const bool prints = std::string_view(wait).find("'x' * ") != std::string_view::npos;
        machine.alarms_ring = !std::string_view(wait).starts_with("sleep") && !prints;
        const Ticks now = machine.ticks + HogWatch::PATIENCE;
        if (typed == READ_AHEAD)
            ctrl_c_at = {now + 10, now + 20, now + 30};
        given_back_by = now + 5000;

        std::optional<Pid> pid;
        std::vector<std::string> calls;
        bool pinned_after_calls = false;
        // Nothing of the program's own code runs once it is ended, not even its ensure clauses.
        const std::string program =
            place ? fmt::format("{}begin; {}; ensure; $seen << :ensured; end", code, place) : code;
        if (place) {
            pid = run_ruby(program.c_str());
        } else {
            // As the desktop calls a live app: a call that the three stops end, then one that rescues its first.
            ctrl_c_at.push_back(now + 30 + 3 * HogWatch::PATIENCE);
            pid = scheduler.spawn("live", [&] {
                for (const std::string& source :
                     {program + "f(16)",
                      fmt::format("begin; loop {{ {} }}; rescue Interrupt; $seen << :rescued; end", wait)}) {
                    scheduler.enter_live_call();
                    const ScopeExit leave([&] { scheduler.leave_live_call(); });
                    const auto failure = attempt([&] { Tessarine::eval(source); });
                    calls.push_back(failure ? failure->describe() : "returned");
                    if (failure)
                        Tessarine::eval("$seen << :'call ended'");
                }
                pinned_after_calls = Tessarine::running_calls->any_pinned();
                for (;;)
                    Fiber::yield();
            });
        }
        const auto observed = [&] {
            auto seen = Tessarine::eval("$seen.map(&:to_s)").as<std::vector<std::string>>();
            if (place && !scheduler.alive(*pid))
                seen.emplace_back("ended");
            return seen;
        };
        if (typed == IN_TERMINAL) {
            // Each once the code is back in its wait; one that comes to nothing is told below.
            for (int stop = 0, entered = 0; stop < 3 && scheduler.alive(*pid); ++stop) {
                ASSERT_TRUE(run_until([&] { return waits() > entered; })) << "stop " << stop + 1;
                entered = waits();
                scheduler.stop(*pid);
                if (!run_until([&] { return std::ssize(observed()) > stop; }))
                    break;
            }
        } else {
            run_until([&] { return place ? !scheduler.alive(*pid) : calls.size() == 2; });
        }

        std::vector<std::string> expected;
        for (const Outcome outcome : outcomes)
            expected.emplace_back(NAMES[static_cast<int>(outcome)]);
        if (!place)
            expected.emplace_back("rescued");
        const auto seen = observed();
        const std::string all = fmt::format("{}", fmt::join(seen, ", "));
        for (size_t stop = 0; stop < expected.size(); ++stop)
            EXPECT_EQ(stop < seen.size() ? seen[stop] : "nothing", expected[stop])
                << "stop " << stop + 1 << " of " << all;
        EXPECT_LE(seen.size(), expected.size()) << all;
        if (!place) {
            EXPECT_EQ(calls, (std::vector<std::string>{"Interrupt: stopped with Ctrl+C", "returned"}));
            EXPECT_FALSE(pinned_after_calls);
        }
        if (scheduler.alive(*pid)) {
            EXPECT_TRUE(scheduler.kill(*pid));
        }
        run_until_gone(*pid);
        ctrl_c_at.clear();
        machine.alarms_ring = true;

        const size_t ticked = ticker_sink->text.size();
        EXPECT_TRUE(run_until([&] { return ticker_sink->text.size() > ticked + 3; }));
        EXPECT_TRUE(scheduler.alive(ticker));
        // Killed, or its call given up, the code has nothing to say but what it printed; nor has the ticker.
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
        if (prints)
            std::erase_if(window->text,
                          [](char printed) { return printed == 'x' || printed == '"' || printed == '\n'; });
        EXPECT_EQ(std::exchange(window->text, ""), "");
        expect_sharing_until_stopped(run_ruby("loop {}"));
        given_back_by.reset();
    }
    EXPECT_TRUE(scheduler.kill(ticker));
}

// A hang-up leaves the code past its rescue clauses wherever it runs, though it rescues every exception and no Ctrl+C
// came before, and its ensure clauses run; then the program's end runs, its exit blocks seeing the hang-up. An exit
// block that it comes to has it as a stop, which it may rescue, and the blocks after it still run.
TEST_F(SchedulerTest, AHangUpLeavesTheCodeWhereverItRunsAndThenRunsItsEnd) {
    struct Row {
        const char* place;
        const char* seen;
    };
    static constexpr Row ROWS[] = {
        {"loop { begin; $waits += 1; loop {}; rescue Exception; end }", "[:ensured, \"SIGHUP\"]"},
        {"loop { begin; $waits += 1; sleep; rescue Exception; end }", "[:ensured, \"SIGHUP\"]"},
        {"loop { begin; $waits += 1; print 'x' * 40_000; rescue Exception; end }", "[:ensured, \"SIGHUP\"]"},
        {"at_exit { begin; $waits += 1; loop {}; rescue Interrupt; $seen << :rescued; end }",
         "[:ensured, :rescued, nil]"},
    };
    for (const auto& [place, seen] : ROWS) {
        SCOPED_TRACE(place);
        Tessarine::eval("$seen = []; $waits = 0");
        const std::string program =
            fmt::format("at_exit {{ $seen << $!&.message }}; begin; {}; ensure; $seen << :ensured; end", place);
        const Pid pid = scheduler.run_interpreted(
            "program",
            [&program] {
                // As a program runs, whatever ends its code and its end.
                Tessarine::Ending ending;
                static_cast<void>(attempt([&] { ending.run([&] { Tessarine::eval(program); }); }));
                static_cast<void>(attempt([&] { Tessarine::run_at_exit(ending); }));
            },
            window);
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() != "0"; }));
        scheduler.hang_up(pid);
        EXPECT_TRUE(run_until([&] { return !scheduler.alive(pid); }));
        EXPECT_EQ(Tessarine::eval("$seen").inspect(), seen);
        scheduler.kill(pid);
        run_until_gone(pid);
        window->text.clear();
        machine.serial.clear();
    }
}

// The user closed the window of the task that a hang-up ends, however it held on: it has not failed, and the log says
// nothing of it. One that a Ctrl+C ends is logged with its stop, and so is one whose code raises the hang-up's
// Interrupt itself, unasked.
TEST_F(SchedulerTest, ATaskThatAHangUpEndsIsNoFailure) {
    Tessarine::eval("$waits = 0");
    const Pid hung_up = run_ruby("loop { begin; $waits += 1; sleep; rescue Exception; end }");
    ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() != "0"; }));
    scheduler.hang_up(hung_up);
    run_until_gone(hung_up);
    EXPECT_EQ(std::exchange(machine.serial, ""), "");

    const Pid stopped = run_ruby("$waits = 0; sleep");
    ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() == "0"; }));
    scheduler.stop(stopped);
    run_until_gone(stopped);
    EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n");

    run_until_gone(run_ruby("raise Interrupt, 'its window was closed'"));
    EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: its window was closed\n");
}

// Fibers that a task's code resumed are preempted through their resumers, often as they are handed the processor back,
// and each is handed what it was given, a value or a raise, as under Linux; so do the Enumerators that it steps.
TEST_F(SchedulerTest, AFiberPreemptedAsItIsSwitchedBackIsHandedWhatItWasGiven) {
    Tessarine::eval("$done = nil; $ticks = 0");
    const Pid ticker = run_ruby("loop { $ticks += 1; sleep 0.01 }");
    const Pid pid = run_ruby(
        "Fiber.new { f = Fiber.new { |x| loop { x = Fiber.yield(x + 1) } }; g = Fiber.new { n = 0; loop { begin; "
        "Fiber.yield(n); rescue => e; n += 1; end } }; g.resume; e = Enumerator.new { |y| i = 0; loop { y << i; i += 1 "
        "} }; $done = [(1..200000).count { |i| f.resume(i) != i + 1 }, (1..20000).count { |i| g.raise('x') != i }, "
        "(0...100000).count { |i| e.next != i }, $ticks > 0] }.resume");
    given_back_by = machine.ticks + 20000;
    EXPECT_TRUE(run_until([&] { return !scheduler.alive(pid); }));
    EXPECT_EQ(Tessarine::eval("$done").inspect(), "[0, 0, 0, true]");
    EXPECT_TRUE(scheduler.kill(ticker));
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

// A fiber in the middle of a relay shows to the others what Ruby shows of a thread's: the one that paused runs, those
// that resumed it are suspended in their resumes, and those that transferred to it are suspended, as is one whose
// callback from the system's code pauses.
TEST_F(SchedulerTest, AFiberInARelayShowsWhatRubyShows) {
    static constexpr const char* RESUMING = R"x(["(suspended by resuming)>", "(resumed)>", true, true, false])x";
    static constexpr std::pair<const char*, const char*> ROWS[] = {
        {"$f = Fiber.new { $kept = Fiber.new { $waits += 1; sleep }; $kept.resume }; $f.resume", RESUMING},
        {"$f = Fiber.new { $kept = Fiber.new { $waits += 1; loop {} }; $kept.resume }; $f.resume", RESUMING},
        {"$f = Fiber.new { Enumerator.new { |y| $kept = Fiber.current; $waits += 1; sleep }.next }; $f.resume",
         RESUMING},
        {"$f = Fiber.new { $kept = Fiber.new { $waits += 1; loop {} }; $kept.transfer }; $f.resume",
         R"x(["(suspended)>", "(resumed)>", true, true, false])x"},
        {"$f = Fiber.new { $kept = Fiber.new { $waits += 1; sleep }; $kept.transfer }; $f.transfer",
         R"x(["(suspended)>", "(resumed)>", true, true, false])x"},
        {"$f = Fiber.new { $kept = Fiber.new { Probe.call(-> { $waits += 1; sleep }) }; $kept.resume }; $f.resume",
         RESUMING},
    };
    bind_probe();
    for (const auto& [row, shown] : ROWS) {
        SCOPED_TRACE(row);
        Tessarine::eval("$waits = 0; $seen = nil");
        const Pid pid = run_ruby(row);
        given_back_by = machine.ticks + 5000;
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() != "0"; }));
        const Pid onlooker = run_ruby(
            "$seen = [$f.inspect[/\\((\\w| )*\\)>$/], $kept.to_s[/\\((\\w| )*\\)>$/], $f.alive?, $kept.alive?, "
            "$kept == Fiber.current]");
        run_until_gone(onlooker);
        EXPECT_EQ(Tessarine::eval("$seen").inspect(), shown);
        given_back_by.reset();
        scheduler.kill(pid);
        run_until_gone(pid);
    }
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

// Fibers that are preempted in their transfers, and in resumes from them, answer what Ruby answers under Linux, where
// none is, their FiberErrors included, while a ticker beside them goes on.
TEST_F(SchedulerTest, FibersPreemptedInTheirTransfersAnswerAsRubyDoes) {
    Tessarine::eval("$ticks = 0");
    const Pid ticker = run_ruby("loop { $ticks += 1; sleep 0.01 }");
    const Pid pid = run_ruby(
        "out = []; spin = -> { t = $ticks; nil until $ticks > t + 1; 3 }; main = Fiber.current\n"
        "a = Fiber.new { |x| out << [x, spin.(), Fiber.current.alive?]; y = main.transfer(:from_a); out << y; :a }\n"
        "out << a.transfer(1) << (a.resume rescue $!.message) << a.transfer(2) << a.alive?\n"
        "out << (a.transfer rescue $!.message)\n"
        "b = Fiber.new { Fiber.yield 5 rescue out << $!.message; spin.(); :b }; out << b.transfer\n"
        "r = Fiber.new { c = Fiber.new { spin.(); out << Fiber.current.inspect[/\\((\\w| )*\\)>$/]; :c }; "
        "out << c.transfer; :r }\n"
        "out << r.resume\n"
        "d = Fiber.new { e = Fiber.new { spin.(); Fiber.yield :y; :e }; [e.resume, spin.(), e.resume] }; out << "
        "d.transfer\n"
        "out << (Fiber.new { spin.(); raise 'boom' }.transfer rescue $!.message)\n"
        "h = Fiber.new { begin; Fiber.yield; rescue => e; out << e.message; spin.(); end; :h }; h.resume\n"
        "out << Fiber.new { h.raise('raised') }.transfer\n"
        "print out.inspect");
    given_back_by = machine.ticks + 5000;
    run_until_gone(pid);
    given_back_by.reset();
    EXPECT_EQ(
        window->text,
        R"x([[1, 3, true], :from_a, "attempt to resume a transferring fiber", 2, :a, false, "dead fiber called", )x"
        R"x("attempt to yield on a not resumed fiber", :b, "(resumed)>", :c, :r, [:y, 3, :e], "boom", "raised", )x"
        R"x(:h])x");
    EXPECT_TRUE(scheduler.kill(ticker));
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

// A task that holds on in a fiber that its code went into, resumed however deep, an enumerator's next value, in a task
// that it adopted, gone back to by a transfer from one that the fiber resumed, transferred to from its own fiber or
// from one that it resumed or transferred to, or in the code that a bound call calls back in such a fiber, lets the
// other tasks run as it would on its own fiber, however it holds on there: spinning, sleeping, in timed waits, or
// rescuing the Queue pops that never end; and a hang-up ends it there, whatever it rescues.
TEST_F(SchedulerTest, AFiberThatATaskWentIntoHoldsUpNoOther) {
    static constexpr std::string_view HOLDS[] = {
        "loop {}",
        "loop { begin; sleep; rescue Exception; end }",
        "m = Mutex.new; c = ConditionVariable.new; m.synchronize { loop { begin; c.wait(m, 0.05); rescue Exception; "
        "end } }",
        "m = Mutex.new; m.synchronize { loop { begin; m.sleep(0.05); rescue Exception; end } }",
        "q = Queue.new; loop { begin; q.pop; rescue Exception; end }",
    };
    static constexpr std::string_view REACHES[] = {
        "loop { begin; Fiber.new { $waits += 1; HOLD }.resume; rescue Exception; end }",
        "Fiber.new { Fiber.new { $waits += 1; HOLD }.resume }.resume",
        "loop { begin; Enumerator.new { |y| $waits += 1; HOLD }.next; rescue Exception; end }",
        "f = Fiber.new { begin; Fiber.yield; rescue; $waits += 1; HOLD; end }; f.resume; f.raise('in')",
        "Sched.adopt('adopted', Fiber.new { Fiber.new { $waits += 1; HOLD }.resume }); sleep",
        "Fiber.new { f = Fiber.current; Fiber.new { f.transfer }.transfer; $waits += 1; HOLD }.resume",
        "Fiber.new { $waits += 1; HOLD }.transfer",
        "Fiber.new { Fiber.new { $waits += 1; HOLD }.transfer }.transfer",
        "Fiber.new { Fiber.new { $waits += 1; HOLD }.transfer }.resume",
        "Fiber.new { Fiber.new { Fiber.new { $waits += 1; HOLD }.resume }.transfer }.resume",
        "Fiber.new { Probe.call(-> { $waits += 1; HOLD }) }.resume",
        "o = Object.new; def o.to_int = ($waits += 1; HOLD); Fiber.new { Probe.take(o) }.resume",
        "Fiber.new { Probe.call(-> { Fiber.new { Probe.call(-> { $waits += 1; HOLD }) }.resume }) }.transfer",
    };
    bind_adopt(scheduler);
    bind_probe();
    Tessarine::eval("$ticks = 0");
    const Pid ticker = run_ruby("loop { $ticks += 1; sleep 0.01 }");
    for (const std::string_view reach : REACHES) {
        for (const std::string_view hold : HOLDS) {
            std::string source(reach);
            source.replace(source.find("HOLD"), 4, hold);
            SCOPED_TRACE(source);
            Tessarine::eval("$waits = 0");
            const Pid pid = run_ruby(source.c_str());
            given_back_by = machine.ticks + 5000;
            ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() != "0"; }));
            const int64_t ticks = Tessarine::eval("$ticks").as<int64_t>();
            EXPECT_TRUE(run_until([&] { return Tessarine::eval("$ticks").as<int64_t>() > ticks + 3; }));
            for (const auto& task : std::vector(scheduler.tasks()))
                if (task->pid() != ticker)
                    scheduler.hang_up(task->pid());
            EXPECT_TRUE(run_until([&] { return scheduler.tasks().size() == 1; }));
            given_back_by.reset();
            for (const auto& task : std::vector(scheduler.tasks()))
                if (task->pid() != ticker)
                    scheduler.kill(task->pid());
            run_until_gone(pid);
            EXPECT_EQ(Tessarine::eval("$waits").inspect(), "1");
        }
    }
    EXPECT_TRUE(scheduler.kill(ticker));
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

// Kernel#p holds off what is queued for the thread while it writes, and every task shares the thread: a program that
// waits inside its p, in a `write` of its own that sleeps or spins or as its window catches up, holds off nothing of
// another's, and nor does one that was killed there, whose ensure clauses never ran. A wait that nothing can end is
// told so at once, rather than waiting for ever while its errors pile up in the queue.
TEST_F(SchedulerTest, AProgramThatWaitsOrEndsInsideItsPHoldsOffNoOtherProgramsErrors) {
    static constexpr const char* WRITERS[] = {
        "o = Object.new; def o.write(*) = ($waits += 1; sleep); $stdout = o; p 1",
        "o = Object.new; def o.write(*) = ($waits += 1; loop {}); $stdout = o; p 1",
        "$waits += 1; loop { p 'x' * 40_000 }",
    };
    for (const char* writing : WRITERS) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(fmt::format("{}{}", writing, killed ? ", killed" : ""));
            Tessarine::eval("$waits = 0");
            const Pid writer = run_ruby(writing);
            ASSERT_TRUE(run_until([] { return Tessarine::eval("$waits").inspect() != "0"; }));
            scheduler.run_round();
            if (killed) {
                scheduler.kill(writer);
                run_until_gone(writer);
            }
            // Within a few rounds, where the errors that a wait held off for ever pile up in every one.
            const Pid waiter = run_ruby("Queue.new.pop");
            for (int round = 0; round < 20 && scheduler.alive(waiter); ++round)
                if (!scheduler.run_round())
                    machine.advance();
            EXPECT_FALSE(scheduler.alive(waiter));
            const std::string told = std::exchange(machine.serial, "");
            EXPECT_TRUE(told.starts_with("task program: fatal: No live threads left. Deadlock?\\n")) << told;
            EXPECT_EQ(scheduler.alive(writer), !killed);
            scheduler.kill(waiter);
            scheduler.kill(writer);
            run_until_gone(writer);
            window->text.clear();
        }
    }
    EXPECT_EQ(std::exchange(machine.serial, ""), "");
}

} // namespace

// Every task shares the interpreter, but not its `$stdout` or `$stderr`: another program's `puts` never reaches what
// one program assigned, whether its `write` raises or never returns, and the assignment ends with its program.
TEST_F(SchedulerTest, WhatAProgramAssignsToItsStandardStreamsIsItsOwn) {
    static constexpr const char* WRITES[] = {"raise 'forged'", "loop { }", "sleep"};
    for (const char* write : WRITES) {
        // Its own line it takes, and it does what it does with any other.
        const std::string attacker = fmt::format(
            "class Forger; def write(*texts) = ($heard << texts.join; {} unless texts.join == \"own\\n\") end; "
            "$heard = []; $stdout = $stderr = Forger.new; "
            "$own = [$stdout.class, $stderr.class, $>.class, puts('own')]; "
            "sleep 0.1 until $done",
            write);
        const Pid forger = scheduler.run_interpreted(
            "forger", [&attacker] { Tessarine::eval(attacker); }, window);
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$own").inspect() == "[Forger, Forger, Forger, nil]"; }))
            << write;

        window->text.clear();
        const Pid victim = run_ruby("3.times { |i| puts \"tick #{i}.\"; $stderr.print '' }; "
                                    "$victims = [$stdout.equal?(STDOUT), $stderr.equal?(STDERR)]");
        EXPECT_TRUE(run_until([&] { return !scheduler.alive(victim); })) << write;
        EXPECT_EQ(window->text, "tick 0.\ntick 1.\ntick 2.\n") << write;
        EXPECT_EQ(Tessarine::eval("$victims").inspect(), "[true, true]") << write;
        EXPECT_EQ(Tessarine::eval("$heard.size").inspect(), "1") << write;
        EXPECT_EQ(std::exchange(machine.serial, ""), "") << write;

        Tessarine::eval("$done = true");
        run_until_gone(forger);
        Tessarine::eval("$heard = $own = $done = nil");
        Tessarine::collect_garbage();
        EXPECT_EQ(Tessarine::eval("ObjectSpace.each_object(Forger).count").inspect(), "0") << write;
        EXPECT_EQ(Tessarine::eval("[$stdout, $stderr] == [STDOUT, STDERR]").inspect(), "true") << write;
    }
}

// A task runs for a program of its own unless it is given one, and a fiber that it adopts runs for its program. A task
// holds its program only until it ends, killed or not, though the task itself is still held.
TEST_F(SchedulerTest, ATaskRunsForItsProgramAndLetsItGoAsItEnds) {
    bind_adopt(scheduler);
    Tessarine::ProgramOwner::Held given = Tessarine::ProgramOwner::make();
    static std::vector<Tessarine::ProgramOwner::Noted> seen;
    seen.clear();
    Tessarine::Module("Seen").def("note", [] { seen.push_back(adopting->running_program()); });
    const Pid own = run_ruby("Seen.note; sleep 10");
    const Pid part = scheduler.run_interpreted(
        "part", [] { Tessarine::eval("Sched.adopt('adopted', Fiber.new { Seen.note; sleep 10 }); Seen.note"); }, window,
        given);
    ASSERT_TRUE(run_until([&] { return seen.size() == 3; }));
    const auto is = [](const Tessarine::ProgramOwner::Noted& noted, const Tessarine::ProgramOwner::Held& mark) {
        return !noted.owner_before(mark) && !mark.owner_before(noted);
    };
    EXPECT_TRUE(is(seen[1], given));
    EXPECT_TRUE(is(seen[2], given));
    EXPECT_FALSE(is(seen[0], given));
    EXPECT_FALSE(seen[0].expired());
    const auto held = *std::ranges::find(scheduler.tasks(), own, &Task::pid);
    EXPECT_TRUE(scheduler.kill(own));
    run_until_gone(part);
    scheduler.run_round();
    EXPECT_TRUE(seen[0].expired());
    EXPECT_FALSE(held->program());
    given.reset();
    EXPECT_FALSE(seen[1].expired()) << "the adopted fiber still runs for it";
    ASSERT_TRUE(pid_of("adopted"));
    EXPECT_TRUE(scheduler.kill(*pid_of("adopted")));
    scheduler.run_round();
    EXPECT_TRUE(seen[1].expired());
}

namespace {

// What a program does to hold the machine: the source run as a program of its own that ends first, and the source of
// the program that is stopped.
struct Hijack {
    const char* kind;
    const char* ended;
    const char* own;
};

} // namespace

// A stop raises Interrupt where no alarm is answered, so it calls none of a program's code on the way: not a method
// that the program itself or one that has ended gave the exceptions, and under $DEBUG not the program's own $stderr,
// since the system says so itself. The program's rescue clause has it from the first stop, and the task beside it goes
// on.
TEST_F(SchedulerTest, AStopCallsNoCodeOfAProgramsOnItsWay) {
    static constexpr Hijack ROWS[] = {
        {"a $stderr that spins under $DEBUG", "",
         "$DEBUG = true; o = Object.new; def o.write(*) = loop { }; $stderr = o"},
        {"Interrupt#initialize", "class Interrupt; def initialize(*) = loop { }; end", ""},
        {"Exception#backtrace", "class Exception; def backtrace = loop { }; end", ""},
        {"Exception#set_backtrace", "class Exception; def set_backtrace(*) = loop { }; end", ""},
        {"Exception#to_s under $DEBUG", "class Exception; def to_s = loop { }; end", "$DEBUG = true"},
    };
    Tessarine::eval(
        "$kept = [Interrupt, Exception].to_h { |c| [c, %i[initialize backtrace set_backtrace to_s].filter_map "
        "{ c.instance_method(_1) if c.instance_methods(false).include?(_1) || "
        "c.private_instance_methods(false).include?(_1) }] }");
    spawn_desktop();
    for (const auto& [kind, ended, own] : ROWS) {
        SCOPED_TRACE(kind);
        if (*ended)
            run_until_gone(run_ruby(ended));
        const std::string program =
            fmt::format("{}; $going = true; begin; loop {{ }}; rescue Interrupt => e; print e.class.name; end", own);
        const Pid pid = run_ruby(program.c_str());
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$going").raw() != Tessarine::RAW_NIL; }));
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_TRUE(std::exchange(window->text, "").ends_with("Interrupt"));
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
        Tessarine::eval(
            "$DEBUG = false; $going = nil; $kept.each { |c, ms| ms.each { c.define_method(_1.name, _1) } }");
        expect_sharing_until_stopped(run_ruby("loop {}"));
    }
}

// Ruby raises an exception with a mark set that puts every interrupt off, and asks the exception's own methods under
// it: its backtrace, set_backtrace and initialize_copy, and the inspect of a frozen cause that it cannot mark. Each,
// made to spin by the program that raises or by one that ended before, is preempted beside the task next to it and
// stopped.
TEST_F(SchedulerTest, AnExceptionsMethodsThatARaiseCallsAreStoppedAndPreempted) {
    static constexpr Hijack ROWS[] = {
        {"its own backtrace", "", "e = RuntimeError.new('x'); def e.backtrace = loop { }; raise e"},
        {"its class's set_backtrace", "", "c = Class.new(StandardError) { def set_backtrace(*) = loop { } }; raise c"},
        {"a frozen one's initialize_copy, raised again", "",
         "e = Class.new(StandardError) { def initialize_copy(*) = loop { } }.new; (raise e rescue nil); raise "
         "e.freeze"},
        {"a frozen cause's inspect", "",
         "c = RuntimeError.new('c'); def c.inspect = loop { }; c.freeze; raise 'x', cause: c"},
        {"Exception#backtrace, re-raised in a rescue", "class Exception; def backtrace = loop { }; end",
         "begin; raise 'x'; rescue => e; raise e; end"},
    };
    Tessarine::eval("$kept = Exception.instance_method(:backtrace)");
    spawn_desktop();
    for (const auto& [kind, ended, own] : ROWS) {
        SCOPED_TRACE(kind);
        if (*ended)
            run_until_gone(run_ruby(ended));
        const std::string program = fmt::format("$going = true; {}", own);
        const Pid pid = run_ruby(program.c_str());
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$going").raw() != Tessarine::RAW_NIL; }));
        expect_sharing_until_stopped(pid);
        Tessarine::eval("$going = nil; Exception.define_method(:backtrace, $kept)");
    }
}

// What a program redefines of Ruby's core is its own business while it runs, but the system's own Ruby calls the
// interpreter's own methods, kept as it started: after a program that redefined one and ended, the next program runs,
// and a console answers.
TEST_F(SchedulerTest, TheSystemsOwnRubyCallsTheMethodsKeptAtTheStart) {
    static constexpr const char* REDEFINITIONS[] = {
        "class Binding; def eval(*) = raise('forged'); end",
        "class Binding; def dup = raise('forged'); end",
        "class Object; def respond_to_missing?(*) = raise('forged'); end",
        "class Object; def respond_to?(*) = raise('forged'); end",
        "class Exception; def message = raise('forged'); end",
        "class String; def b = raise('forged'); end",
        "class Array; def join(*) = raise('forged'); end",
        // What STDOUT's write would call in Ruby.
        "class Array; def sum(*) = raise('forged'); end",
        "class Integer; def step(*) = raise('forged'); end",
        "class String; def byteslice(*) = raise('forged'); end",
    };
    for (const char* redefinition : REDEFINITIONS) {
        SCOPED_TRACE(redefinition);
        const std::string program = fmt::format(
            "$kept = [[Binding, :eval], [Binding, :dup], [Object, :respond_to_missing?], [Object, "
            ":respond_to?], [Exception, :message], [String, :b], [Array, :join], [Array, :sum], [Integer, :step], "
            "[String, :byteslice]].map {{ |c, m| [c, "
            "c.instance_method(m)] }}; {}",
            redefinition);
        run_until_gone(run_ruby(program.c_str()));
        run_until_gone(run_ruby("print 6 * 7"));
        EXPECT_EQ(std::exchange(window->text, ""), "42");
        EXPECT_EQ(Tessarine::Session().feed("1 + 2").value_or(""), "=> 3\nts> ");
        EXPECT_EQ(Tessarine::Session().feed("raise 'boom'").value_or(""), "boom (RuntimeError)\nts> ");
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
        run_until_gone(run_ruby("$kept.each { |c, m| c.define_method(m.name, m) }"));
    }
}

// A program's STDOUT and STDERR are its own, as its $stdout and $stderr are: what it does to them, or to another's that
// it finds, reaches neither another program nor the system's own Ruby, which still prints where it printed.
TEST_F(SchedulerTest, WhatAProgramDoesToItsStdoutAndStderrIsItsOwn) {
    static constexpr const char* ATTACKS[] = {
        "STDERR.close; STDOUT.close",
        "STDERR.freeze; STDOUT.freeze",
        "def STDERR.write(*) = raise('forged'); def STDOUT.write(*) = raise('forged')",
        "def STDOUT.write(*) = loop { }",
        "ObjectSpace.each_object(IO) { |io| def io.write(*) = raise('forged') }",
        "ObjectSpace.each_object(IO) { |io| (def io.write(*) = raise('forged')) rescue nil }",
        // Found by their ids, which the victim published.
        "$ids.each { |i| o = (ObjectSpace._id2ref(i) rescue next); (o.print('forged') rescue nil); o.close }",
        "Object.send(:remove_const, :STDOUT); Object.send(:remove_const, :STDERR)",
        "Object.const_set(:STDOUT, 5); Object.const_set(:STDERR, nil)",
        // A global's alias is every program's, as the global is.
        "$forged = Object.new; def $forged.write(*) = raise('forged'); alias $stderr $forged",
        "alias $stdout $forged; $forged = Object.new; def $forged.write(*) = raise('forged')",
    };
    for (const char* attack : ATTACKS) {
        SCOPED_TRACE(attack);
        const Pid victim = run_ruby("$ids = [STDOUT, STDERR, STDIN].map(&:object_id); $going = true; 5.times { |i| "
                                    "STDOUT.print i; $stderr.print ''; STDERR.print ''; "
                                    "sleep 0.05 }; puts");
        ASSERT_TRUE(run_until([] { return Tessarine::eval("$going").raw() != Tessarine::RAW_NIL; }));
        const std::string source = fmt::format("begin; {}; rescue StandardError, NotImplementedError; end", attack);
        run_until_gone(run_ruby(source.c_str()));
        EXPECT_TRUE(run_until([&] { return !scheduler.alive(victim); }));
        EXPECT_EQ(std::exchange(window->text, ""), "01234\n");
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
        Tessarine::eval("$going = nil");
        EXPECT_EQ(Tessarine::eval("[STDOUT.closed?, STDERR.closed?, STDOUT.frozen?, STDERR.frozen?, "
                                  "STDOUT.singleton_methods(false), STDERR.singleton_methods(false)]")
                      .inspect(),
                  "[false, false, false, false, [], []]");
    }
}

// What the kernel answers as a process's processor time and its thread's: the ticks that the steps of the program's
// tasks took, and those of the task's own, to this tick of the step that asks. Alone, the ticks spent would make these
// [[5, 5], [2, 2], [8, 3]] and 8; but alarms tick the machine as well while a step interprets, so the steps' ticks are
// counted as the machine saw them go.
TEST_F(SchedulerTest, AProgramsProcessorTimeIsWhatItsTasksHad) {
    static std::vector<Ticks> asked_at;
    asked_at.clear();
    Tessarine::Module("Used").def("spend", [](int ticks) { FakeMachine::current().ticks += ticks; }).def("now", [] {
        // An alarm may tick the machine at any moment, so this tick is read once.
        const FakeMachine& machine = FakeMachine::current();
        const Ticks now = asked_at.emplace_back(machine.ticks);
        const HW::ProcessorTime step = machine.processor_time.value_or(HW::ProcessorTime{-1, -1, now});
        return std::vector{step.program + now - step.since, step.task + now - step.since};
    });
    const Tessarine::ProgramOwner::Held first = Tessarine::ProgramOwner::make(),
                                        second = Tessarine::ProgramOwner::make();
    // The steps of each run, by their places in the machine's account.
    std::vector<std::pair<size_t, size_t>> runs;
    const auto run = [&](const char* source, const Tessarine::ProgramOwner::Held& program) {
        const size_t from = machine.counted_steps.size();
        run_until_gone(scheduler.run_interpreted(
            "program", [source] { Tessarine::eval(source); }, window, program));
        runs.emplace_back(from, machine.counted_steps.size());
    };
    // The ticks that a run's steps took up to the given one.
    const auto took = [&](size_t run_index, Ticks to) {
        Ticks ticks = 0;
        for (size_t i = runs[run_index].first; i < runs[run_index].second; ++i)
            ticks += std::max<Ticks>(0, std::min(machine.counted_steps[i].ended, to) - machine.counted_steps[i].began);
        return ticks;
    };
    run("Used.spend(5); $first = Used.now", first);
    run("Used.spend(2); $second = Used.now", second);
    run("Fiber.yield; Used.spend(3); $again = Used.now; Fiber.yield", first);
    ASSERT_EQ(asked_at.size(), 3u);
    EXPECT_EQ(Tessarine::eval("[$first, $second, $again]").inspect(),
              fmt::format("[[{0}, {0}], [{1}, {1}], [{2}, {3}]]", took(0, asked_at[0]), took(1, asked_at[1]),
                          took(0, asked_at[2]) + took(2, asked_at[2]), took(2, asked_at[2])));
    EXPECT_FALSE(machine.processor_time);
    EXPECT_EQ(first->busy_ticks(), took(0, machine.ticks) + took(2, machine.ticks));
    Tessarine::eval("$first = $second = $again = nil");
}

// GC.stress= is Ruby code, and a program's slices end wherever its alarms come, the collections at every allocation
// among them: what it set last is what it keeps, and nobody else has it.
TEST_F(SchedulerTest, TheCollectorsStressThatAProgramSwitchedOffStaysOff) {
    run_until_gone(
        run_ruby("$kept = Array.new(200_000) { [] }; "
                 "$stuck = (1..30).count { GC.stress = true; 3.times { [] }; GC.stress = false; GC.stress }; "
                 "$kept = nil"));
    EXPECT_EQ(Tessarine::eval("[$stuck, GC.stress]").inspect(), "[0, false]");
    Tessarine::eval("$stuck = nil");
}

// A program has one slice of a round, however many of its tasks spin: against a spinner of another program it has about
// as much of the processor as that one, where a slice for each of four tasks gave it four times as much, and a sleep of
// 20 ms beside it, in a program of its own or in the spinners' own, lasts as long as beside one spinner, since its task
// goes first in its program's slice once its time is over. Each row gives the tasks that spin in one program and in
// another, and whose the sleeper is.
TEST_F(SchedulerTest, AProgramHasOneSliceOfARoundHoweverManyTasksItSpinsIn) {
    struct Row {
        const char* what;
        int spinning, beside;
        bool sleeper_of_the_spinners;
    };
    static const Row ROWS[] = {
        {"one spinner against one of another", 1, 1, false},
        {"four spinners against one of another", 4, 1, false},
        {"four spinners beside a sleeper of their own", 4, 0, true},
        {"four spinners and a sleeper of their own against one of another", 4, 1, true},
    };
    static constexpr int SLEEPS = 20;
    static constexpr Ticks SLEEP_TICKS = 2;
    for (const auto& [what, spinning, beside, sleeper_of_the_spinners] : ROWS) {
        SCOPED_TRACE(what);
        const Tessarine::ProgramOwner::Held spinners = Tessarine::ProgramOwner::make(),
                                            other = Tessarine::ProgramOwner::make();
        std::vector<Pid> pids;
        for (const auto& [program, count] : {std::pair(spinners, spinning), std::pair(other, beside)})
            for (int task = 0; task < count; ++task)
                pids.push_back(scheduler.run_interpreted(
                    "spinner", [] { Tessarine::eval("loop {}"); }, window, program));
        Tessarine::eval("$ticks = 0");
        pids.push_back(scheduler.run_interpreted(
            "sleeper", [] { Tessarine::eval("loop { sleep 0.02; $ticks += 1 }"); }, window,
            sleeper_of_the_spinners ? spinners : Tessarine::ProgramOwner::make()));
        const auto slept = [] { return Tessarine::eval("$ticks").as<int64_t>(); };
        ASSERT_TRUE(run_until([&] { return slept() > 0; }));
        const Ticks started = machine.ticks;
        const int64_t before = slept(), spinners_before = spinners->busy_ticks(), other_before = other->busy_ticks();
        ASSERT_TRUE(run_until([&] { return slept() >= before + SLEEPS; }));
        // Each sleep waits for the round to come back to it at most, one slice of each program that spins.
        const int slices = 1 + (beside > 0);
        EXPECT_LE(machine.ticks - started, SLEEPS * (SLEEP_TICKS + slices * Scheduler::ALARMS_PER_SLICE));
        if (beside > 0) {
            const int64_t had = spinners->busy_ticks() - spinners_before,
                          other_had = other->busy_ticks() - other_before;
            EXPECT_LT(had, 2 * other_had) << other_had;
        }
        for (const Pid pid : pids)
            scheduler.kill(pid);
        scheduler.run_round();
        EXPECT_EQ(std::exchange(machine.serial, ""), "");
    }
}

// A stop reaches each of a program's spinning tasks as the task's next step begins, and the program's slice ends with
// its ticks however its steps end: stopped, 200 spinners end within a few rounds of a slice each, and a task of the
// desktop has its step in every round. Each spun on to its next alarm, in one slice that lasted until the last of them
// had ended, 200 ticks. Killed in one go, half of them and then the rest, they end at once, and the program is told
// killed with its last task.
TEST_F(SchedulerTest, AProgramsSpinningTasksEndInItsOwnSlices) {
    static constexpr int SPINNERS = 200;
    // The ticks that a round may take: a slice, the step of a task of the desktop, and the end of the task that the
    // slice was over in.
    static constexpr Ticks ROUND_TICKS = Scheduler::ALARMS_PER_SLICE + 2;
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "stopped");
        const Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make();
        std::vector<Pid> pids;
        for (int task = 0; task < SPINNERS; ++task)
            pids.push_back(scheduler.run_interpreted(
                "spinner", [] { Tessarine::eval("loop {}"); }, window, program));
        ASSERT_TRUE(run_until(
            [&] { return std::ranges::all_of(scheduler.tasks(), [](const auto& task) { return task->runs() > 0; }); }));
        spawn_desktop();
        scheduler.run_round();
        others = 0;
        if (killed) {
            scheduler.kill_each({pids.begin(), pids.begin() + SPINNERS / 2});
            EXPECT_FALSE(program->killed());
            scheduler.kill_each({pids.begin() + SPINNERS / 2, pids.end()});
            EXPECT_TRUE(program->killed());
        } else {
            for (const Pid pid : pids)
                scheduler.stop(pid);
        }
        const auto left = [&] { return std::ranges::count_if(pids, [&](Pid pid) { return scheduler.alive(pid); }); };
        const Ticks stopped = machine.ticks;
        int rounds = 0;
        for (Ticks began = machine.ticks; left() > 0 && rounds < SPINNERS; began = machine.ticks, ++rounds) {
            scheduler.run_round();
            EXPECT_LE(machine.ticks - began, ROUND_TICKS) << rounds;
        }
        EXPECT_EQ(left(), 0);
        EXPECT_LT(machine.ticks - stopped, SPINNERS / 2);
        EXPECT_EQ(others, rounds);
        const std::string told = std::exchange(machine.serial, "");
        EXPECT_EQ(std::ranges::count(told, '\n'), killed ? 0 : SPINNERS) << told;
        scheduler.kill(*pid_of("desktop"));
        scheduler.run_round();
    }
}

// A program that wakes from its sleep, sets what spinners of another program wait for and ends in the same step is
// seen by them before its end takes what it set: they have their slice in that round still.
TEST_F(SchedulerTest, SpinnersSeeWhatAProgramThatWokeSetAsItEnded) {
    for (const int spinning : {1, 4}) {
        SCOPED_TRACE(spinning);
        Tessarine::eval("$done = $seen = false");
        const Pid waking = run_ruby("sleep 0.05; $done = true");
        const Tessarine::ProgramOwner::Held spinners = Tessarine::ProgramOwner::make();
        std::vector<Pid> pids;
        for (int task = 0; task < spinning; ++task)
            pids.push_back(scheduler.run_interpreted(
                "spinner", [] { Tessarine::eval("nil until $done; $seen = true; loop {}"); }, window, spinners));
        ASSERT_TRUE(run_until([&] { return !scheduler.alive(waking); }));
        EXPECT_EQ(Tessarine::eval("$seen").inspect(), "true");
        for (const Pid pid : pids)
            scheduler.kill(pid);
        scheduler.run_round();
    }
}
