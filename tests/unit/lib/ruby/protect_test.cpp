#include <cstdlib>

#include <gtest/gtest.h>

#include "lib/ruby/binding.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/unit/lib/ruby/interrupt_queue_fixture.h"

namespace {

size_t successes = 0;
bool failed = false;

// The aborts that ended fibers are taken out of the queue of interrupts that every task shares, from between what
// others queued, with the memory running out at each allocation in turn (the reserve given up already), as at the end
// of a step in which a program ran the memory out: the others stay, in their order, and nothing is raised on the way.
TEST(QueuedAborts, AreTakenOutWhereverTheMemoryRunsOut) {
    FakeMachine machine;
    Tessarine::start();
    // Too little for a collection to take the reserve back.
    machine.memory.used_bytes = machine.memory.total_bytes - 3 * MIB;
    Tessarine::Module("Aborts")
        .def("queue", [](const Tessarine::Value& interrupt) { interrupt_queue_add(interrupt.raw()); })
        .def("drop",
             [] {
                 MemoryReserve::fail_after(0);
                 void* volatile drawn = std::malloc(100);
                 std::free(drawn);
                 EXPECT_FALSE(MemoryReserve::held());
                 MemoryReserve::fail_after(successes);
                 Tessarine::drop_queued_aborts();
                 failed = MemoryReserve::stop_failing();
             })
        .def("taken", [] { return Tessarine::Value(interrupt_queue_take_all()); });
    constexpr const char* QUEUED = R"(
        fatal = ObjectSpace.each_object(Class).find { _1.name == "fatal" }
        abort = fatal.new("stopped with Ctrl+C")
        queued = [abort, RuntimeError.new("first"), abort.clone, fatal.new("another"), abort.clone, IOError.new("last")]
        queued.each { Aborts.queue(_1) }
        Aborts.drop
        Aborts.taken.map(&:message))";
    for (successes = 0, failed = true; failed && successes < 1000; ++successes) {
        std::string shown;
        const auto failure = attempt([&] { shown = Tessarine::eval(QUEUED).inspect(); });
        MemoryReserve::stop_failing();
        ASSERT_FALSE(failure) << "after " << successes << " allocations: " << failure->describe();
        EXPECT_EQ(shown, R"(["first", "another", "last"])") << "after " << successes << " allocations";
    }
}

} // namespace
