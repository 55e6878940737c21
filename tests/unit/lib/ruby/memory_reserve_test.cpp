#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/ruby/collector.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/machine/fake_machine.h"

// The sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

std::string outcome(const std::string& source) {
    std::string shown;
    const auto failure = attempt([&] { shown = Tessarine::eval(source).inspect(); });
    return failure ? failure->describe() : shown;
}

// An allocation that fails draws the reserve: answers whether it is drawn.
bool draw_the_reserve() {
    MemoryReserve::fail_after(0);
    outcome("'x' * 100");
    MemoryReserve::stop_failing();
    return !MemoryReserve::held();
}

// A machine whose memory is all but used, with the reserve drawn: there is no room to take it back, so that what fails
// fails, until room is made.
struct DrawnWithNoRoom : FakeMachine {
    DrawnWithNoRoom() {
        Tessarine::start();
        plenty = std::exchange(memory.used_bytes, memory.total_bytes - 2 * MIB);
        drawn = draw_the_reserve();
    }
    void make_room() { memory.used_bytes = plenty; }

    decltype(HW::MemoryStats::used_bytes) plenty;
    bool drawn;
};

// Each source is run with the memory running out at each of its allocations in turn, or at each of those too large
// for the reserve: at the first, then at the second, until one run makes no more than were let through. Ruby's tables
// hold: what the source made is whole, a collection that checks them finds nothing amiss, and the reserve is back once
// there is room for it.
TEST(MemoryReserve, MemoryRunningOutAtAnyAllocationLeavesRubyWhole) {
    constexpr size_t ANY = 0, LARGE = MemoryReserve::BYTES + 1;
    struct Case {
        const char* name;
        size_t failing;
        std::string before, source, check, expected;
    };
    const Case cases[] = {
        // A symbol's string, its object and its entries in the tables of symbols, which grow as they fill.
        {"symbols", ANY, "", "40_000.times { |i| \"sym#{i}_N\".to_sym }", ":sym7_N == \"sym7_N\".to_sym", "true"},
        // A hash's table, grown and rebuilt as it fills.
        {"hash", ANY, "$h = {}", "5_000.times { $h[_1] = _1.to_s }", "$h.all? { _2 == _1.to_s }", "true"},
        // A collection, whose marking pushes what it finds onto a stack of its own.
        {"collection", ANY, "$a = Array.new(3_000) { [[1]] * 20 }", "GC.start", "$a.flatten.sum", "60000"},
        // A value shown from the system's code, whose failure reaches no Ruby code on its way out: the next failure
        // (in the case after this one) is raised as ever, and does not end the process.
        {"shown", LARGE, "", "$big = Array.new(400_000, 7)", "$big.nil? || $big.size == 400_000", "true"},
        // The table of frozen strings, which takes a frozen string itself as its entry.
        {"many frozen strings", LARGE, "$f = Array.new(150_000) { |i| \"fs#{i}_N\".freeze }", "$f.each { -_1 }; nil",
         "$f.all? { (-_1.dup).equal?(-_1) }", "true"},
        // With so many symbols alive, each of their tables grows by more than the reserve holds. (Their names are
        // frozen strings already, which would otherwise grow first.) Every symbol that Ruby made is the one that its
        // name stands for.
        {"many symbols", LARGE, "$n = Array.new(70_000) { |i| -\"big#{i}_N\" }", "$s = $n.map(&:to_sym); nil",
         "$n.map(&:to_sym).map(&:to_s) == $n && ObjectSpace.each_object(Symbol).all? { _1.to_s.to_sym.equal?(_1) }",
         "true"},
        // The two tables of object ids, which the collector must not be left without.
        {"many object ids", LARGE, "$o = Array.new(70_000) { Object.new }", "$o.each(&:object_id); nil",
         "[GC.enable, $o.all? { ObjectSpace._id2ref(_1.object_id).equal?(_1) }]", "[false, true]"},
    };
    FakeMachine machine;
    for (const auto& [name, failing, before, source, check, expected] : cases) {
        size_t runs = 0;
        for (bool failed = true; failed; ++runs) {
            const auto numbered = [&](std::string text) {
                for (size_t at; (at = text.find("_N")) != std::string::npos;)
                    text.replace(at, 2, "_" + std::to_string(runs));
                return text;
            };
            outcome(numbered(before));
            HW::MemoryStats& memory = machine.memory;
            const auto plenty = std::exchange(memory.used_bytes, memory.total_bytes - 2 * MIB);
            MemoryReserve::fail_after(runs, failing);
            outcome(numbered(source));
            failed = MemoryReserve::stop_failing();
            memory.used_bytes = plenty;
            EXPECT_EQ(outcome(numbered(check)), expected) << name << " " << runs;
            EXPECT_EQ(outcome("GC.verify_internal_consistency; GC.start; nil"), "nil") << name << " " << runs;
            EXPECT_TRUE(MemoryReserve::held()) << name << " " << runs;
        }
        EXPECT_GT(runs, failing == ANY ? 3 : 1) << name;
    }
}

// A table whose growth fails is left as it was, and keeps none of the memory that it was growing into, however often
// it is tried.
TEST(MemoryReserve, ATableThatCannotGrowLosesNoMemory) {
    FakeMachine machine;
    EXPECT_EQ(outcome("$h = {}; 65_536.times { $h[_1] = _1 }; $h.size"), "65536");
    const size_t before = __sanitizer_get_current_allocated_bytes();
    for (int tries = 0; tries < 10; ++tries) {
        MemoryReserve::fail_after(0, MemoryReserve::BYTES + 1);
        EXPECT_EQ(outcome("$h[-1] = 0"), "NoMemoryError: failed to allocate memory");
        EXPECT_TRUE(MemoryReserve::stop_failing());
    }
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 2 * MIB);
    EXPECT_EQ(outcome("$h[-1] = 0; $h.size"), "65537");
}

// A table that is rebuilt smaller keeps no more than its size: here one that held a million entries, of which 101 are
// left, is filled to the end of its entries and rebuilt for 48,677, which takes 3 MiB of entries and 1 MiB of bins.
TEST(MemoryReserve, ATableRebuiltSmallerGivesBackWhatItNoLongerNeeds) {
    FakeMachine machine;
    outcome("$h = {}; GC.start");
    const size_t before = __sanitizer_get_current_allocated_bytes();
    EXPECT_EQ(outcome("1_000_000.times { $h[_1] = _1 }; 101.upto(999_999) { $h.delete(_1) }; "
                      "-48_577.upto(-1) { $h[_1] = _1 }; $h.size"),
              "48678");
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 4 * MIB + 256 * KIB);
    EXPECT_EQ(outcome("(-48_577..-1).all? { $h[_1] == _1 } && (0..100).all? { $h[_1] == _1 }"), "true");
    outcome("$h = nil; GC.start");
}

// A table for 16 entries has no bins (a hash rehashed with 9 has such a table); the 17th entry gives it its first, and
// entries for 32. When the entries cannot be had, however often, no memory is lost.
TEST(MemoryReserve, ATableThatCannotGetItsFirstBinsLosesNoMemory) {
    FakeMachine machine;
    Tessarine::start();
    EXPECT_EQ(
        outcome("$small = {}; 9.times { $small[_1] = _1 }; $small.rehash; 9.upto(15) { $small[_1] = _1 }; $small.size"),
        "16");
    // The reserve is drawn, and there is no room to take it back, so that what fails fails.
    HW::MemoryStats& memory = machine.memory;
    const auto plenty = std::exchange(memory.used_bytes, memory.total_bytes - 2 * MIB);
    ASSERT_TRUE(MemoryReserve::held());
    MemoryReserve::fail_after(0);
    outcome("'x' * 100");
    MemoryReserve::stop_failing();
    ASSERT_FALSE(MemoryReserve::held());
    outcome("GC.start");
    const size_t before = __sanitizer_get_current_allocated_bytes();
    constexpr size_t ENTRIES = 32 * 3 * sizeof(void*);
    MemoryReserve::fail_after(0, ENTRIES, ENTRIES);
    EXPECT_EQ(outcome("1_000.times.count { begin; $small[16] = 16; false; rescue NoMemoryError; true; end }"), "1000");
    EXPECT_TRUE(MemoryReserve::stop_failing());
    outcome("GC.start");
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 4 * KIB);
    memory.used_bytes = plenty;
    EXPECT_EQ(outcome("$small[16] = 16; GC.start; $small.size"), "17");
    EXPECT_TRUE(MemoryReserve::held());
}

// Where no mapping could be made for a whole block, the heap's block is claimed before it is cleared or filled, and is
// then whole: cleared, or holding what the block that it replaces held. One that cannot be claimed is not handed out,
// and a block that was to move to it stays as it was.
TEST(MemoryReserve, BlocksClaimedBeforeTheyAreClearedOrFilledAreWhole) {
    FakeMachine machine;
    machine.refuses_mappings = true;
    constexpr size_t BYTES = 15'000;
    auto* cleared = static_cast<unsigned char*>(calloc(BYTES / 3, 3));
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(std::all_of(cleared, cleared + BYTES, [](unsigned char byte) { return byte == 0; }));
    std::memset(cleared, 7, BYTES);
    auto* moved = static_cast<unsigned char*>(realloc(cleared, 4 * BYTES));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(std::all_of(moved, moved + BYTES, [](unsigned char byte) { return byte == 7; }));
    machine.claims_to_refuse = 1;
    EXPECT_EQ(realloc(moved, 2 * MemoryReserve::BYTES), nullptr);
    EXPECT_EQ(machine.claims_to_refuse, 0);
    EXPECT_TRUE(std::all_of(moved, moved + BYTES, [](unsigned char byte) { return byte == 7; }));
    free(moved);
}

// The allocation that failed is made in the reserve, and the code goes on: whether it is told is the scheduler's to
// say. The next collection takes the reserve back.
TEST(MemoryReserve, AnAllocationThatFailsIsMadeInTheReserve) {
    Tessarine::start();
    MemoryReserve::fail_after(0);
    EXPECT_EQ(outcome("Array.new(1_000) { 'x' * 100 }.size"), "1000");
    EXPECT_TRUE(MemoryReserve::stop_failing());
    EXPECT_FALSE(MemoryReserve::held());
    outcome("GC.start");
    EXPECT_TRUE(MemoryReserve::held());
}

// In a collection that the code asked for, the marking of an array of 200,000 arrays wants some 400 chunks of the mark
// stack more than it keeps, and none is to be had: the collection marks on without them, and is whole, and the reserve
// is left for what cannot do without it, so that the code is not told NoMemoryError for the collector's own memory.
// The list's values, let go of from the stack, keep their marks, and so do the nodes of a list of arrays, left off it.
TEST(MemoryReserve, ACollectionWhoseMarkStackFindsNoRoomLeavesTheReserve) {
    FakeMachine machine;
    Tessarine::start();
    // And a list whose nodes each hold a value and the node made before, which fills the stack with the values.
    EXPECT_EQ(outcome("$wide = Array.new(200_000) { [_1] }; $list = nil; "
                      "60_000.times { $list = [[\"s#{_1}\", _1 * 0.5, 2**70 + _1][_1 % 3], $list] }; "
                      "$nested = nil; 30_000.times { $nested = [[\"n#{_1}\"], $nested] }; nil"),
              "nil");
    // It gives back what the mark stack grew by.
    Tessarine::collect_garbage_giving_back_empty_pages();
    ASSERT_TRUE(MemoryReserve::held());
    const size_t draws = MemoryReserve::draws();
    constexpr size_t CHUNK = 4008;
    MemoryReserve::fail_after(0, CHUNK, CHUNK);
    EXPECT_EQ(outcome("GC.start; $wide.sum { _1[0] }"), "19999900000");
    EXPECT_TRUE(MemoryReserve::stop_failing());
    EXPECT_EQ(MemoryReserve::draws(), draws);
    EXPECT_EQ(outcome("GC.verify_internal_consistency; $wide.all? { _1.size == 1 }"), "true");
    EXPECT_EQ(outcome("n = 0; l = $list; while l && l[0] == [\"s#{i = 59_999 - n}\", i * 0.5, 2**70 + i][i % 3]; "
                      "n += 1; l = l[1]; end; n"),
              "60000");
    EXPECT_EQ(outcome("n = 0; l = $nested; while l && l[0] == [\"n#{29_999 - n}\"]; n += 1; l = l[1]; end; n"),
              "30000");
    outcome("$wide = $list = $nested = nil");
}

// A rescue clause matches what was raised against a class that it names with the class's ===, whose lookup is cached
// for the class the first time, in memory of its own. With the memory running out at each allocation in turn, and at
// every one after it, the clause of a class never matched before rescues all the same, whatever was raised: the error
// of the class, or NoMemoryError where that found no memory itself. (A run whose eval finds no memory to compile the
// call never enters the method.) Once there is room, the lookup is cached, and Ruby's tables are whole.
TEST(MemoryReserve, ARescueClauseRescuesWithNoRoomToCacheItsMatch) {
    DrawnWithNoRoom machine;
    ASSERT_TRUE(machine.drawn);
    outcome("def raise_and_rescue(k) = begin; $entered = true; raise k; rescue k, NoMemoryError; $got = :rescued; end");
    size_t runs = 0;
    for (bool failed = true; failed; ++runs) {
        outcome("$fresh = Class.new(StandardError); $entered = $got = nil");
        MemoryReserve::fail_after(runs);
        outcome("raise_and_rescue($fresh)");
        failed = MemoryReserve::stop_failing();
        const std::string entered = outcome("$entered"), got = outcome("$got");
        EXPECT_TRUE(entered != "true" || got == ":rescued") << runs << ": " << got;
    }
    EXPECT_GT(runs, 3u);
    machine.make_room();
    EXPECT_EQ(outcome("raise_and_rescue($fresh); $got"), ":rescued");
    EXPECT_EQ(outcome("GC.verify_internal_consistency; GC.start; nil"), "nil");
}

// Classes, and the singleton classes and module entries that `extend` makes, with the memory running out at each of
// their allocations in turn, and at its retry after a collection: each is made whole, or NoMemoryError is raised,
// ObjectSpace shows nothing that was half made, and the collection that frees it finds it whole. A class that was
// there before and is changed (given a metaclass, a module included or prepended, or a module it includes given a
// prepend) answers as before or as after, never otherwise, and stays among its superclass's subclasses.
TEST(MemoryReserve, ClassesMadeWhereTheMemoryRunsOutAreWholeOrNeverSeen) {
    DrawnWithNoRoom machine;
    ASSERT_TRUE(machine.drawn);
    outcome("module Extra; def extra = :extra; end; def make_extended = 'e'.dup.extend(Extra); "
            "def make_class = Class.new(StandardError); "
            "class Base; def self.hello = :hello; def own = :base; end; module Pre; def own = [:pre, super]; end; "
            "module Pre2; def mm = [:pre2, super]; end; "
            "def answers(k) = [k.hello, k.new.own, k.instance_methods(false), k.ancestors.index(k), "
            "Base.subclasses.include?(k), k.singleton_class.superclass == Base.singleton_class, "
            "k.singleton_class.singleton_class.superclass == Base.singleton_class.singleton_class, "
            "k.include?(Extra) ? again(k) : :again, (k.new.mm rescue :none)]; "
            "def again(k) = (k.new.extra; Extra.define_method(:extra) { :again }; "
            "k.new.extra.tap { Extra.define_method(:extra) { :extra } })");
    struct Making {
        const char* kept; // made with room, then changed where the memory runs out
        const char* change;
        std::vector<std::string> answers; // as before the change, and after it
    };
    const Making makings[] = {
        {"", "make_extended", {}},
        {"", "make_class", {}},
        {"Class.new(Base)",
         "$k.singleton_class.singleton_class",
         {"[:hello, :base, [], 0, true, true, true, :again, :none]"}},
        {"Class.new(Base) { def own = [:own, super] }",
         "$k.include(Extra)",
         {"[:hello, [:own, :base], [:own], 0, true, true, true, :again, :none]"}},
        {"Class.new(Base) { def own = [:own, super] }",
         "$k.prepend(Pre)",
         {"[:hello, [:own, :base], [:own], 0, true, true, true, :again, :none]",
          "[:hello, [:pre, [:own, :base]], [:own], 1, true, true, true, :again, :none]"}},
        {"Class.new(Base) { include($m = Module.new { def mm = :mm }) }",
         "$m.prepend(Pre2)",
         {"[:hello, :base, [], 0, true, true, true, :again, :mm]",
          "[:hello, :base, [], 0, true, true, true, :again, [:pre2, :mm]]"}},
    };
    for (const Making& making : makings) {
        size_t runs = 0;
        for (bool failed = true; failed; ++runs) {
            if (*making.kept)
                outcome(std::string("$k = ") + making.kept + "; nil");
            MemoryReserve::fail_after(runs, 0, SIZE_MAX, 2);
            outcome(making.change);
            failed = MemoryReserve::stop_failing();
            EXPECT_EQ(outcome("ObjectSpace.each_object(Module).count { _1.method_defined?(:none) || _1.name; false }"),
                      "0")
                << making.change << " " << runs;
            if (*making.kept) {
                const std::string answers = outcome("answers($k)");
                EXPECT_NE(std::find(making.answers.begin(), making.answers.end(), answers), making.answers.end())
                    << making.change << " " << runs << ": " << answers;
            }
            EXPECT_EQ(outcome("$k = nil; GC.start; nil"), "nil") << making.change << " " << runs;
        }
        EXPECT_GT(runs, 2u) << making.change;
    }
    EXPECT_EQ(outcome("GC.verify_internal_consistency; [make_extended.extra, make_class.ancestors[1]]"),
              "[:extra, StandardError]");
}

// Objects made until no page for them can be had: the memory error itself needs an object, for which there is no room
// either, and the code is told all the same, with the error that needs none. Its objects go, and it goes on, with no
// page more.
TEST(MemoryReserve, ObjectsMadeUntilNoneFitAreToldNoMemoryError) {
    DrawnWithNoRoom machine;
    ASSERT_TRUE(machine.drawn);
    // Each page of Ruby's objects is a mapping of its own, described by an entry of this size from the C library's
    // heap, without which the page is not had. (Should the size change, the objects are bounded.)
    constexpr size_t PAGE_ENTRY = 792;
    for (int tries = 0; tries < 3; ++tries) {
        MemoryReserve::fail_after(0, PAGE_ENTRY, PAGE_ENTRY);
        EXPECT_EQ(outcome("k = []; 4_000_000.times { k << Object.new }; :all_made"),
                  "NoMemoryError: failed to allocate memory");
        EXPECT_TRUE(MemoryReserve::stop_failing());
    }
    // What the code let go of is had again with no page more: each fill is told in its own rescue clause, and the next
    // fill and the string after the last find room in what the collector frees of the fill before, rather than be told
    // for a page that an earlier collection asked for.
    MemoryReserve::fail_after(0, PAGE_ENTRY, PAGE_ENTRY);
    EXPECT_EQ(outcome("told = 0; 4.times { begin; objects = []; loop { objects << Object.new }; "
                      "rescue NoMemoryError; told += 1; end }; \"told #{told}\""),
              "\"told 4\"");
    EXPECT_TRUE(MemoryReserve::stop_failing());
    machine.make_room();
    EXPECT_EQ(outcome("Array.new(100_000) { Object.new }.size"), "100000");
}

// Every object that fits made and held: a jump out of the clause that rescues the error (a retry, a break, a next, a
// return or a throw, in a fiber too) takes the data of the last jump that was caught, or the fiber's from its start,
// and needs no object of its own. Each is made once with room first, where its call sites are cached.
TEST(MemoryReserve, AJumpOutOfARescueClauseNeedsNoObject) {
    DrawnWithNoRoom machine;
    ASSERT_TRUE(machine.drawn);
    constexpr size_t PAGE_ENTRY = 792;
    outcome("def fill(held, full) = full ? loop { held << Object.new } : raise(NoMemoryError); "
            "def retried(held, full) = (told = 0; begin; fill(held, full); rescue NoMemoryError; told += 1; "
            "retry if told < 4; end; told); "
            "def broken(held, full) = [1].each { begin; fill(held, full); rescue NoMemoryError; break :broken; end }; "
            "def nexted(held, full) = [1, 2].map { begin; fill(held, full); rescue NoMemoryError; next :next; end }; "
            "def returned(held, full) = begin; fill(held, full); rescue NoMemoryError; return :returned; end; "
            "def thrown(held, full) = catch(:out) { begin; fill(held, full); rescue NoMemoryError; "
            "throw :out, :thrown; end }; "
            "def in_fiber(held, full) = Fiber.new { retried(held, full) }.resume");
    const std::pair<const char*, const char*> jumps[] = {
        {"retried", "4"},          {"broken", ":broken"}, {"nexted", "[:next, :next]"},
        {"returned", ":returned"}, {"thrown", ":thrown"}, {"in_fiber", "4"},
    };
    for (const auto& [jump, answer] : jumps) {
        EXPECT_EQ(outcome(std::string(jump) + "([], false)"), answer) << jump;
        MemoryReserve::fail_after(0, PAGE_ENTRY, PAGE_ENTRY);
        EXPECT_EQ(outcome(std::string(jump) + "([], true)"), answer) << jump;
        EXPECT_TRUE(MemoryReserve::stop_failing()) << jump;
        EXPECT_EQ(outcome("GC.start; nil"), "nil") << jump;
    }
    machine.make_room();
}

// A pattern's parse and compile, with the memory running out at each of their allocations in turn, either at that one
// alone or at every one after it too: the pattern is made, or NoMemoryError is raised, and the heap is whole.
TEST(MemoryReserve, APatternWhoseCompileRunsOutOfMemoryLeavesTheHeapWhole) {
    DrawnWithNoRoom machine;
    ASSERT_TRUE(machine.drawn);
    const char* const patterns[] = {
        "'a' + '{1,2}' * 40",
        "'(' * 30 + 'a' + ')' * 30",
        "(1..40).map { \"w#{_1}\" }.join('|')",
        "'(?:ab|c){2,40}x{3,50}'",
        "'(?<n>a)\\\\k<n>(?=b|c)[a-z&&[^q]]{2,9}'",
    };
    for (const size_t failures : {size_t{1}, SIZE_MAX}) {
        for (const char* pattern : patterns) {
            const std::string made = std::string("Regexp.new(") + pattern + ")";
            const std::string size = outcome(made + ".source.size");
            size_t runs = 0;
            for (bool failed = true; failed; ++runs) {
                MemoryReserve::fail_after(runs, 0, SIZE_MAX, failures);
                const std::string told = outcome(made + ".source.size");
                failed = MemoryReserve::stop_failing();
                EXPECT_TRUE(told == size || told == "NoMemoryError: failed to allocate memory")
                    << pattern << " " << failures << " " << runs << ": " << told;
                EXPECT_EQ(outcome("GC.verify_internal_consistency; GC.start; nil"), "nil") << pattern << " " << runs;
            }
            EXPECT_GT(runs, 3u) << pattern;
            EXPECT_EQ(outcome(made + ".match?('a' * 60 + 'w7ababxxx aabcd')"), "true") << pattern;
        }
    }
    machine.make_room();
}

} // namespace
