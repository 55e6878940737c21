#include <gtest/gtest.h>

#include "lib/base/scope_exit.h"
#include "lib/sched/scheduler.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/machine/real_alarms.h"

namespace {

struct Recorder : OutputSink {
    void write(std::string_view piece) override { text += piece; }

    std::string text;
};

class SchedulerTest : public testing::Test, public Scheduler::Desktop {
protected:
    SchedulerTest() { scheduler.set_desktop(this); }

    void drain_stdout() override {
        const auto sink = Console::sink();
        (sink ? *sink : unclaimed).write(Console::take());
    }

    bool interrupt_key() override {
        first_read_ahead = first_read_ahead.value_or(machine.ticks);
        return std::erase_if(ctrl_c_at, [&](Ticks tick) { return tick <= machine.ticks; }) > 0;
    }

    void announce(std::string_view) override { ++announcements; }

    Pid run_ruby(const char* source) {
        return scheduler.run_interpreted(
            "program", [source] { Tessarine::eval(source); }, window);
    }

    void run_until_gone(Pid pid) {
        while (scheduler.alive(pid))
            if (!scheduler.run_round())
                machine.advance();
    }

    FakeMachine machine;
    RealAlarms alarms;
    std::string trace;
    Scheduler scheduler;
    std::shared_ptr<Recorder> window = std::make_shared<Recorder>();
    Recorder unclaimed;
    std::vector<Ticks> ctrl_c_at;
    std::optional<Ticks> first_read_ahead;
    int announcements = 0;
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
                               "begin; loop { Fiber.yield }; ensure; print 'out'; end"}) {
        const Pid pid = run_ruby(source);
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "out") << source;
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n") << source;
    }
}

TEST_F(SchedulerTest, EndlessCodeInsideABracketOfItsOwnTaskSharesTheProcessorToo) {
    const std::function<void()> brackets[] = {
        [this] {
            scheduler.enter_live_call();
            const ScopeExit leave([this] { scheduler.leave_live_call(); });
            Tessarine::eval("begin; loop {}; ensure; print 'out'; end");
        },
        [] { Tessarine::run("begin; loop {}; ensure; print 'out'; end"); },
    };
    int others = 0;
    scheduler.spawn("desktop", [&] {
        for (;; Fiber::yield())
            ++others;
    });
    for (const auto& bracket : brackets) {
        const Pid pid = scheduler.run_interpreted("program", bracket, window);
        others = 0;
        for (int round = 0; round < 5; ++round)
            scheduler.run_round();
        EXPECT_EQ(others, 5);
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "out");
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n");
    }
}

// A live app's guarded call, or a finalizer, swallows the stop that lands in it. The task's own code gets the stop all
// the same, and may rescue it once.
TEST_F(SchedulerTest, AStopThatCodeAsideSwallowsReachesTheTasksOwnCodeOnce) {
    static constexpr const char* OWN = "begin; GC.start; loop {}; rescue Interrupt; print 'rescued'; end; "
                                       "300_000.times {}; print ' went on'; loop {}";
    bool aside = false;
    const std::function<void()> bodies[] = {
        [&] {
            scheduler.enter_live_call();
            {
                const ScopeExit leave([this] { scheduler.leave_live_call(); });
                aside = true;
                EXPECT_TRUE(attempt([] { Tessarine::eval("loop {}"); }));
            }
            Tessarine::eval(OWN);
        },
        [] {
            Tessarine::eval(std::string("final = ->(_) { next if $aside; $aside = true; loop {} }; "
                                        "100.times { ObjectSpace.define_finalizer(Object.new, final) }; ") +
                            OWN);
        },
    };
    const auto run_until = [this](const std::function<bool()>& done) {
        for (int rounds = 0; rounds < 2000 && !done(); ++rounds)
            if (!scheduler.run_round())
                machine.advance();
        return done();
    };
    for (const auto& body : bodies) {
        const Pid pid = scheduler.run_interpreted("program", body, window);
        ASSERT_TRUE(run_until([&] { return aside || Tessarine::eval("$aside").inspect() == "true"; }));
        scheduler.run_round();
        scheduler.stop(pid);
        ASSERT_TRUE(run_until([&] { return window->text.ends_with("went on"); }));
        scheduler.stop(pid);
        run_until_gone(pid);
        EXPECT_EQ(std::exchange(window->text, ""), "rescued went on");
        EXPECT_EQ(std::exchange(machine.serial, ""), "task program: Interrupt: stopped with Ctrl+C\n");
    }
}

TEST_F(SchedulerTest, HeldCodeKeepsTheProcessorUntilItIsDone) {
    int others = 0;
    scheduler.spawn("desktop", [&] {
        for (;; Fiber::yield())
            ++others;
    });
    std::vector<int> seen;
    run_until_gone(scheduler.run_interpreted(
        "program",
        [&] {
            const Scheduler::Held held(scheduler);
            seen.push_back(others);
            Tessarine::eval("sleep 0.05; 300_000.times {}; Fiber.method(:yield).super_method.call");
            seen.push_back(others);
        },
        window));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(SchedulerTest, CodeThatHoldsTheProcessorIsAnnouncedOnceAndStoppedByKey) {
    ctrl_c_at = {HogWatch::NOTICE_AFTER + 20};
    run_until_gone(run_ruby("Fiber.new { loop {} }.resume"));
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

TEST_F(SchedulerTest, ASecondCtrlCGetsPastRescueClauses) {
    ctrl_c_at = {5, 30};
    const auto failure = attempt([] { Tessarine::run("begin; loop {}; rescue Exception; retry; end"); });
    EXPECT_EQ(failure->class_name(), "Interrupt");
    EXPECT_EQ(Tessarine::eval("1_000_000.times {}").inspect(), "1000000");
}

TEST_F(SchedulerTest, OutputReachesTheTasksOwnSinkWholeAndTheLogOnceItIsGone) {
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
    EXPECT_EQ(unclaimed.text, "late");
    EXPECT_EQ(shared->text, "");
    EXPECT_EQ(Console::sink(), shared);
}

} // namespace
