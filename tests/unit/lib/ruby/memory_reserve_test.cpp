#include <gtest/gtest.h>

#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/machine/fake_machine.h"

namespace {

std::string outcome(const std::string& source) {
    std::string shown;
    const auto failure = attempt([&] { shown = Tessarine::eval(source).inspect(); });
    return failure ? failure->describe() : shown;
}

// Each source is run with the memory running out at each of its allocations in turn: at the first, then at the
// second, until one run makes no more than were let through. Ruby's tables hold: what the source made is whole, a
// collection that checks them finds nothing amiss, and the reserve is back once there is room for it.
TEST(MemoryReserve, MemoryRunningOutAtAnyAllocationLeavesRubyWhole) {
    struct Case {
        const char* name;
        std::string before, source, check, expected;
    };
    const Case cases[] = {
        // A symbol's string, its object and its entries in the tables of symbols, which grow as they fill.
        {"symbols", "", "40_000.times { |i| \"sym#{i}_N\".to_sym }", ":sym7_N == \"sym7_N\".to_sym", "true"},
        // A hash's table, grown and rebuilt as it fills.
        {"hash", "$h = {}", "5_000.times { $h[_1] = _1.to_s }", "$h.all? { _2 == _1.to_s }", "true"},
        // A collection, whose marking pushes what it finds onto a stack of its own.
        {"collection", "$a = Array.new(3_000) { [[1]] * 20 }", "GC.start", "$a.flatten.sum", "60000"},
    };
    FakeMachine machine;
    for (const auto& [name, before, source, check, expected] : cases) {
        size_t runs = 0;
        for (bool failed = true; failed; ++runs) {
            const auto numbered = [&](std::string text) {
                for (size_t at; (at = text.find("_N")) != std::string::npos;)
                    text.replace(at, 2, "_" + std::to_string(runs));
                return text;
            };
            outcome(before);
            HW::MemoryStats& memory = machine.memory;
            const auto plenty = std::exchange(memory.used_bytes, memory.total_bytes - 2 * MIB);
            MemoryReserve::fail_after(runs);
            outcome(numbered(source));
            failed = MemoryReserve::stop_failing();
            memory.used_bytes = plenty;
            EXPECT_EQ(outcome(numbered(check)), expected) << name << " " << runs;
            EXPECT_EQ(outcome("GC.verify_internal_consistency; GC.start; nil"), "nil") << name << " " << runs;
            EXPECT_TRUE(MemoryReserve::held()) << name << " " << runs;
        }
        EXPECT_GT(runs, 3) << name;
    }
}

// The allocation that failed is made in the reserve, and the code goes on: whether it is told is the scheduler's to
// say, from what is left. The next collection takes the reserve back.
TEST(MemoryReserve, AnAllocationThatFailsIsMadeInTheReserve) {
    Tessarine::start();
    MemoryReserve::fail_after(0);
    EXPECT_EQ(outcome("Array.new(1_000) { 'x' * 100 }.size"), "1000");
    EXPECT_TRUE(MemoryReserve::stop_failing());
    EXPECT_FALSE(MemoryReserve::held());
    outcome("GC.start");
    EXPECT_TRUE(MemoryReserve::held());
}

} // namespace
