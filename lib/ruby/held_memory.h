#pragma once

#include <cstdint>

#include "lib/base/numbers.h"
#include "lib/base/program_mark.h"

namespace Tessarine {

// What each program holds of the interpreter's memory, and the floor of it that no other program may take. Each program
// has a number, which the collector notes with each object made while its code runs, and counts the object's slot and
// the bytes allocated meanwhile or freed with its objects, and the pages that the stacks of its fibers have touched,
// its tasks' among them, until each stack is given back (scripts/ruby-patches/); ObjectSpace shows a program the
// objects of its own number only, besides the system's. The number says whose an object is, apart from the share of
// programs that it counts in (see ProgramMark::Share): an app that a program launches has a number of its own, and
// what it holds counts in its launcher's share. The system's own code has none, and what it makes is nobody's.
//
// A share that holds less than its floor has the rest of the floor kept for it: while another share's code runs, the
// kernel refuses that code a mapping that would leave less free than the system's reserve and what is kept so for the
// shares but the one that runs, and so does setting Ruby's reserve aside again. A share whose heaps hold more than its
// floor leaves with its mappings the room of the next program to start as well, 6 MB out of what is free past all
// that; the pages that its stacks touch as they grow leave only the floors, so that a deep call reaches its depth
// limit, and are given back once it has come back. Its garbage counts as held until a collection frees it, as the
// memory that it takes is gone from what is free. So a program that holds every byte it can leaves each other program
// room to make what it needs up to its floor, each one started after it too, one at a time, and is the one told
// NoMemoryError.
class HeldMemory {
public:
    // What each program may hold whatever the others do: with 26 apps open in the machine's 256 MB, those that hold
    // less keep no more than a hundred megabytes from the one program that would take it all.
    static constexpr int64_t FLOOR = 4 * MIB;
    using Number = unsigned char;
    // The numbers that one program has at a time. Past them, the programs share the crowd's number, whose objects
    // ObjectSpace shows no program, not even the one that made them, and its one share; the number after it marks
    // what programs that ended left.
    static constexpr Number LAST = 253, CROWD = 254;

    // The number of a program that counts in the share given, while it lives, or none for no share. What it held counts
    // no more once it has ended.
    class Numbered {
    public:
        explicit Numbered(const ProgramMark::Share* share) noexcept;
        Numbered(const Numbered&) = delete;
        ~Numbered();
        Number number() const { return number_; }

    private:
        Number number_;
    };

    // While the code of the program numbered so runs: what is made is its, and what the kernel gives it leaves the
    // others' floors. They nest.
    class [[nodiscard]] Entered {
    public:
        explicit Entered(Number number) noexcept;
        Entered(const Entered&) = delete;
        ~Entered();

    private:
        Number outer_;
    };

    // What the share of the program numbered so holds now, in bytes; none for the system's code.
    static int64_t held(Number number);
    // What the programs hold in all, each share's count taken as no less than nothing.
    static int64_t held_by_programs();
    // Whether a program's heaps hold more than its floor: one that is told NoMemoryError once what is free runs short.
    static bool any_past_floor();
    // What the code that runs must leave free for the other programs' floors: where the system's runs, every program's.
    // The kernel is told it again, as what the programs hold changes, and what the code's mappings leave besides.
    static int64_t kept_for_others();
    // What setting Ruby's reserve aside again must leave free: as above, with the next program's floor while any
    // program's heaps hold more than its own, without telling the kernel, as it is asked inside an allocation.
    static int64_t kept_from_reserve();
    // Whether the code that runs is a program's, whose objects are counted.
    static bool program_runs();
    // Whether it is a program's that holds less than its floor.
    static bool within_floor();
    // What the programs that ended since it was last asked held as they ended, which a collection would free: one
    // that holds less than the machine lacks before a collection is due leaves it free only once one has run.
    static int64_t take_left_by_ended();

private:
    static void tell_kernel(Number running);
};

} // namespace Tessarine
