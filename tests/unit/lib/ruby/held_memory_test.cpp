#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/ruby/fiber.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/machine_stack.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using Tessarine::HeldMemory;

std::string outcome(const std::string& source) {
    std::string shown;
    const auto failure = attempt([&] { shown = Tessarine::eval(source).inspect(); });
    return failure ? failure->describe() : shown;
}

std::string outcome_of(HeldMemory::Number number, const std::string& source) {
    const HeldMemory::Entered entered(number);
    return outcome(source);
}

// What a program makes is its own, and comes off its count when the collector frees it, in whoever's time; the floor
// that it lacks is kept from the others' code, and from none while it runs itself or the system's code does. Programs
// that share a launcher's share have numbers of their own and count together; what a program held counts no more once
// it ends, and its number goes to another only after every other number has been given.
TEST(HeldMemory, EachProgramCountsWhatItMakesAndKeepsTheRestOfItsFloor) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share shares[3];
    auto hog = std::make_unique<HeldMemory::Numbered>(&shares[0]);
    const HeldMemory::Numbered small(&shares[1]), launched(&shares[1]), system(nullptr);
    ASSERT_NE(hog->number(), 0);
    EXPECT_NE(launched.number(), small.number());
    EXPECT_NE(hog->number(), small.number());
    EXPECT_EQ(system.number(), 0);

    EXPECT_EQ(outcome_of(hog->number(), "$hog = Array.new(8) { 'h' * 1_000_000 }; $hog.size"), "8");
    EXPECT_EQ(outcome_of(small.number(), "$small = 'v' * 100_000; $small.size"), "100000");
    EXPECT_GE(HeldMemory::held(hog->number()), 8'000'000);
    EXPECT_LT(HeldMemory::held(hog->number()), 9'000'000);
    EXPECT_EQ(outcome_of(launched.number(), "$launched = 'w' * 200_000; $launched.size"), "200000");
    EXPECT_GE(HeldMemory::held(small.number()), 300'000);
    EXPECT_LT(HeldMemory::held(small.number()), 1'000'000);
    EXPECT_EQ(HeldMemory::held(launched.number()), HeldMemory::held(small.number()));
    EXPECT_EQ(HeldMemory::held(0), 0);

    const int64_t small_lacks = HeldMemory::FLOOR - HeldMemory::held(small.number());
    {
        const HeldMemory::Entered entered(hog->number());
        EXPECT_EQ(HeldMemory::kept_for_others(), small_lacks);
        EXPECT_EQ(machine.kept_for_others, std::optional(static_cast<uint64_t>(small_lacks)));
        const HeldMemory::Entered inner(small.number());
        EXPECT_EQ(machine.kept_for_others, std::optional(uint64_t{0}));
    }
    {
        // The launched app's floor is its launcher's, kept from the hog but not from the app; the hog holds its own.
        const HeldMemory::Entered entered(launched.number());
        EXPECT_EQ(machine.kept_for_others, std::optional(uint64_t{0}));
    }
    EXPECT_EQ(machine.kept_for_others, std::nullopt);
    EXPECT_NEAR(HeldMemory::kept_for_others(), small_lacks, 4 * KIB);

    // Freed in the system's time, the hog's strings come off its count.
    outcome("$hog = nil; GC.start");
    EXPECT_LT(HeldMemory::held(hog->number()), 1'000'000);

    const HeldMemory::Number ended = hog->number();
    outcome_of(ended, "$left = 'l' * 1_000_000; nil");
    hog.reset();
    EXPECT_EQ(HeldMemory::held(ended), 0);
    EXPECT_NEAR(HeldMemory::kept_for_others(), small_lacks, 4 * KIB);
    const HeldMemory::Numbered next(&shares[2]);
    EXPECT_NE(next.number(), ended);
    EXPECT_EQ(HeldMemory::held(next.number()), 0);
    outcome("$small = $launched = $left = nil; GC.start");
}

// Ruby's memory reserve, drawn by a program that holds every byte it can, is set aside again only out of what that
// program may take, whoever's code asks: never out of the floor that another program lacks, nor the room kept for the
// next to start, however many collections come, so that no draw hands the hog another megabyte of it.
TEST(HeldMemory, TheReserveIsSetAsideAgainOnlyWhereItLeavesTheFloors) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share shares[2];
    const HeldMemory::Numbered hog(&shares[0]), small(&shares[1]);
    outcome_of(hog.number(), "$hog = Array.new(5) { 'h' * 1_000_000 }; nil");
    const int64_t small_lacks = HeldMemory::FLOOR - HeldMemory::held(small.number());
    const int64_t total = machine.memory.total_bytes, plenty = machine.memory.used_bytes;
    // Free: the desktop's 12 MB, the small program's lack, and less than the reserve's megabyte.
    machine.memory.used_bytes = total - (12 * MIB + small_lacks + MIB / 2);
    ASSERT_TRUE(MemoryReserve::held());
    MemoryReserve::fail_after(0);
    outcome_of(hog.number(), "'x' * 100");
    MemoryReserve::stop_failing();
    for (const HeldMemory::Number running : {hog.number(), HeldMemory::Number{0}}) {
        outcome_of(running, "GC.start");
        EXPECT_FALSE(MemoryReserve::held()) << int{running};
    }
    // Room for it past the small program's floor, but not past the next program's room as well.
    machine.memory.used_bytes -= MIB;
    outcome_of(hog.number(), "GC.start");
    EXPECT_FALSE(MemoryReserve::held());
    machine.memory.used_bytes -= 6 * MIB;
    outcome_of(hog.number(), "GC.start");
    EXPECT_TRUE(MemoryReserve::held());
    machine.memory.used_bytes = plenty;
    outcome("$hog = nil");
}

// A program whose heaps hold more than its floor leaves with its mappings, besides the floors that the others lack, the
// room of a program yet to start: 6 MB of what is free past the desktop's reserve and every floor lacked, or what there
// is. Its stacks' pages leave only the floors, and so does the code of a program within its floor, or one past it by
// its stacks alone; setting the reserve aside again leaves the room whoever's code asks. A program that starts lacks
// its whole floor, which is then kept for it, and the room for the next comes out of what is free past that.
TEST(HeldMemory, AProgramPastItsFloorLeavesRoomForTheNextToStart) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share shares[4];
    const HeldMemory::Numbered hog(&shares[0]), small(&shares[1]), deep(&shares[2]);
    outcome_of(hog.number(), "$hog = Array.new(5) { 'h' * 1_000_000 }; nil");
    const int64_t plenty = machine.memory.used_bytes, total = machine.memory.total_bytes;
    const auto kept_from = [&](HeldMemory::Number number) {
        const HeldMemory::Entered entered(number);
        return std::pair(static_cast<int64_t>(*machine.kept_for_others),
                         static_cast<int64_t>(machine.kept_from_mappings));
    };
    const auto lacks = [](const HeldMemory::Numbered& program) {
        return HeldMemory::FLOOR - std::min(HeldMemory::held(program.number()), HeldMemory::FLOOR);
    };
    const int64_t floors = lacks(small) + lacks(deep);
    EXPECT_EQ(kept_from(hog.number()), std::pair(floors, floors + 6 * MIB));
    EXPECT_EQ(kept_from(small.number()).second, kept_from(small.number()).first);

    // Free: the desktop's 12 MB, every floor lacked and 2 MB more.
    machine.memory.used_bytes = total - (12 * MIB + floors + lacks(hog) + 2 * MIB);
    EXPECT_EQ(kept_from(hog.number()), std::pair(floors, floors + 2 * MIB));
    EXPECT_EQ(HeldMemory::kept_from_reserve(), floors + lacks(hog) + 2 * MIB);
    {
        const HeldMemory::Entered entered(small.number());
        EXPECT_EQ(HeldMemory::kept_from_reserve(), lacks(hog) + lacks(deep) + 2 * MIB);
    }

    // Past its floor by its stacks alone, a program leaves only the others' floors.
    machine.memory.used_bytes = plenty;
    machine.stack_bytes_touched_step = 5 * MIB;
    outcome_of(deep.number(), "$f = Fiber.new { Fiber.yield }; $f.resume; nil");
    machine.stack_bytes_touched_step = 0;
    ASSERT_GE(HeldMemory::held(deep.number()), HeldMemory::FLOOR);
    EXPECT_EQ(kept_from(deep.number()).second, kept_from(deep.number()).first);
    outcome_of(deep.number(), "$f.resume; $f = nil");

    const HeldMemory::Numbered next(&shares[3]);
    EXPECT_EQ(lacks(next), HeldMemory::FLOOR);
    machine.memory.used_bytes = total - (12 * MIB + lacks(small) + lacks(deep) + HeldMemory::FLOOR + 6 * MIB);
    EXPECT_EQ(kept_from(hog.number()).second, lacks(small) + lacks(deep) + HeldMemory::FLOOR + 6 * MIB);
    machine.memory.used_bytes = plenty;
    outcome("$hog = nil");
}

// A stack that went deep and has come back gives back its pages below the frames that it uses, past the 256 KB that an
// interrupt, a collection or native code may touch there, and its program's share counts them no more from its next
// switch on.
TEST(HeldMemory, AStackGivesBackItsPagesBelowWhatItUses) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share share;
    const HeldMemory::Numbered program(&share);
    const HeldMemory::Number number = program.number();
    Address here = 0;
    Fiber task([&] {
        for (;;) {
            here = reinterpret_cast<Address>(__builtin_frame_address(0));
            machine_stack_give_back_below();
            Fiber::yield();
        }
    });
    const auto step = [&] {
        const HeldMemory::Entered entered(number);
        task.resume();
    };
    machine.stack_bytes_touched_step = 4 * MIB;
    step();
    machine.stack_bytes_touched_step = 0;
    const int64_t deep = HeldMemory::held(number);
    ASSERT_GE(deep, 4 * MIB);
    ASSERT_FALSE(machine.stack_given_back.empty());
    const auto [low, high] = machine.stack_given_back.back();
    EXPECT_LE(high, here - 256 * KIB);
    EXPECT_GT(high - low, 2 * MIB);

    machine.stack_bytes_given_back = 3 * MIB;
    step();
    EXPECT_NEAR(HeldMemory::held(number), deep - 3 * MIB, 64 * KIB);
    machine.stack_bytes_given_back = 0;
    task.unwind();
}

// The pages that a program's fiber touches count in its share, what making its stack ready touched among them, until
// the fiber ends and its stack goes back; so do those of its task, whose stack the system made ready. Where memory is
// short for stacks, the task goes on from a pause only with the pages that native code may take below it, or is told
// NoMemoryError where it went on.
TEST(HeldMemory, AProgramsFiberStacksCountInItsShareAndItsTasksGoOnOnlyWithRoomBelow) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share share;
    const HeldMemory::Numbered program(&share);
    const HeldMemory::Number number = program.number();
    outcome_of(number, "$f = nil; GC.start");
    const int64_t before = HeldMemory::held(number);
    machine.stack_bytes_touched_step = 4 * MIB;
    // Made ready, and paused once: two stretches of its own.
    outcome_of(number, "$f = Fiber.new { Fiber.yield }; $f.resume; nil");
    machine.stack_bytes_touched_step = 0;
    EXPECT_GE(HeldMemory::held(number) - before, 8 * MIB);
    EXPECT_LT(HeldMemory::held(number) - before, 9 * MIB);
    outcome_of(number, "$f.resume; $f = nil");
    EXPECT_LT(HeldMemory::held(number) - before, 1 * MIB);

    std::vector<std::string> told;
    Fiber task([&] {
        for (;;) {
            const auto failure = attempt(Fiber::yield);
            told.push_back(failure ? failure->describe() : "went on");
        }
    });
    const auto step = [&] {
        const HeldMemory::Entered entered(number);
        task.resume();
    };
    machine.stack_bytes_touched_step = 4 * MIB;
    step();
    machine.stack_bytes_touched_step = 0;
    EXPECT_GE(HeldMemory::held(number) - before, 4 * MIB);
    step();
    machine.stack_memory_short = machine.stack_pages_to_give = true;
    step();
    machine.stack_pages_below_pauses = false;
    step();
    machine.stack_memory_short = machine.stack_pages_to_give = false;
    machine.stack_pages_below_pauses = true;
    EXPECT_EQ(told, (std::vector<std::string>{"went on", "went on", "NoMemoryError: failed to allocate memory"}));
    task.unwind();
}

// ObjectSpace shows a program what it made and what the system's code made that it cannot change, but nothing of
// another program's, by walk or by id, while that one runs or once it has ended: not after its number has gone round to
// another either. The system's code sees everything, and a symbol that a second program names is shared from then on.
TEST(HeldMemory, NoProgramFindsAnothersObjects) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share shares[3];
    auto maker = std::make_unique<HeldMemory::Numbered>(&shares[0]);
    const HeldMemory::Numbered seeker(&shares[1]);
    const HeldMemory::Number made_by = maker->number();
    outcome("$shared = Object.new.freeze; $open = [Object.new]");
    const std::string id = outcome_of(made_by, "$kept = [Class.new, :\"kept_#{rand}\".to_sym]; $kept.object_id");
    const std::string finds = "[ObjectSpace.each_object(Array).count { _1.equal?($kept) }, "
                              "ObjectSpace.each_object.count { _1.equal?($kept) },"
                              " Object.subclasses.count($kept[0]), Symbol.all_symbols.count($kept[1]),"
                              " (ObjectSpace._id2ref(" +
                              id +
                              ").size rescue $!.class), ObjectSpace.each_object(Object).count { _1.equal?($shared) },"
                              " ObjectSpace.each_object.count { _1.equal?($open) || _1.equal?($open[0]) }]";
    EXPECT_EQ(outcome_of(made_by, finds), "[1, 1, 1, 1, 2, 1, 0]");
    EXPECT_EQ(outcome(finds), "[1, 1, 1, 1, 2, 1, 2]");
    const std::string unseen = "[0, 0, 0, 0, RangeError, 1, 0]";
    EXPECT_EQ(outcome_of(seeker.number(), finds), unseen);

    maker.reset();
    EXPECT_EQ(outcome_of(seeker.number(), finds), unseen);
    for (int given = 0;; ++given) {
        ASSERT_LT(given, 256);
        const HeldMemory::Numbered next(&shares[2]);
        if (next.number() == made_by) {
            EXPECT_EQ(outcome_of(next.number(), finds), unseen);
            break;
        }
    }
    // A symbol that a program names is its own too, whoever made it first.
    EXPECT_EQ(outcome_of(seeker.number(), "named = $kept[1].to_s.to_sym; Symbol.all_symbols.include?(named)"), "true");
    outcome("$kept = $shared = $open = nil");
}

// However many programs run, none finds another's objects: past the numbers that a slot can note, the programs share
// the crowd's, whose objects none sees, not even the code that made them; a number that comes free is given again.
TEST(HeldMemory, ProgramsPastTheNumbersFindNoneOfEachOthers) {
    FakeMachine machine;
    Tessarine::start();
    std::vector<ProgramMark::Share> shares(HeldMemory::LAST + 3);
    std::vector<std::unique_ptr<HeldMemory::Numbered>> programs;
    std::set<HeldMemory::Number> numbers;
    for (size_t i = 0; i + 1 < shares.size(); ++i) {
        programs.push_back(std::make_unique<HeldMemory::Numbered>(&shares[i]));
        numbers.insert(programs.back()->number());
    }
    EXPECT_EQ(numbers.size(), HeldMemory::LAST + 1);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), HeldMemory::CROWD);
    EXPECT_EQ(programs[HeldMemory::LAST]->number(), HeldMemory::CROWD);
    EXPECT_EQ(programs.back()->number(), HeldMemory::CROWD);

    const std::string id = outcome_of(HeldMemory::CROWD, "$crowd = Object.new; $crowd.object_id");
    const std::string finds = "[ObjectSpace.each_object(Object).count { _1.equal?($crowd) }, "
                              "(ObjectSpace._id2ref(" +
                              id + ").class rescue $!.class)]";
    EXPECT_EQ(outcome_of(HeldMemory::CROWD, finds), "[0, RangeError]");
    EXPECT_EQ(outcome_of(programs[0]->number(), finds), "[0, RangeError]");
    EXPECT_EQ(outcome(finds), "[1, Object]");
    EXPECT_GT(HeldMemory::held(HeldMemory::CROWD), 0);

    programs.back().reset();
    EXPECT_GT(HeldMemory::held(HeldMemory::CROWD), 0);
    const HeldMemory::Number freed = programs[7]->number();
    programs[7].reset();
    const HeldMemory::Numbered next(&shares.back());
    EXPECT_EQ(next.number(), freed);
    outcome("$crowd = nil");
}

// Allocations that fail in turn, where the collector counts them, are counted as they were made: once what the source
// made is freed, the count is back where it was. (The source's value is left on the stack, where the collector finds
// it, until other code has run.)
TEST(HeldMemory, AllocationsThatFailAreNotCounted) {
    FakeMachine machine;
    Tessarine::start();
    const ProgramMark::Share share;
    const HeldMemory::Numbered program(&share);
    const char* const sources[] = {
        "$x = 'x' * 2_000_000",
        "$x = Array.new(50_000) { _1 }",
        "$x = Array.new(300) { 'y' * 1_000 }.join",
        "$x = {}; 2_000.times { $x[_1] = _1.to_s }",
    };
    outcome("GC.start");
    for (const char* source : sources)
        for (size_t successes = 0;; ++successes) {
            outcome_of(program.number(), "$x = nil; GC.start");
            const int64_t before = HeldMemory::held(program.number());
            MemoryReserve::fail_after(successes, 0, SIZE_MAX, 1);
            outcome_of(program.number(), source);
            const bool failed = MemoryReserve::stop_failing();
            outcome_of(program.number(), "$x = nil");
            outcome("[1].map { _1 + 1 }");
            outcome_of(program.number(), "GC.start");
            EXPECT_NEAR(HeldMemory::held(program.number()), before, 64 * KIB) << source << " " << successes;
            if (!failed || successes > 40)
                break;
        }
}

} // namespace
