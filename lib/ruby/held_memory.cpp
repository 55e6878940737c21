#include "lib/ruby/held_memory.h"

#include <algorithm>
#include <array>
#include <utility>

#include <sys/types.h>

#include "lib/platform/hw.h"

extern "C" {
// The owner that what is made now is noted with, and what each holds (scripts/ruby-patches/).
void rb_gc_set_owner(unsigned char owner);
unsigned char rb_gc_owner(void);
ssize_t rb_gc_owner_held(unsigned char owner);
void rb_gc_owner_forget(unsigned char owner);
// Notes what the owner left as left by an owner that ended, which ObjectSpace shows nobody.
void rb_gc_owner_leave(unsigned char owner);
// What the stacks of the owner's fibers hold, and its forgetting (scripts/ruby-patches/).
ssize_t rb_fiber_stacks_held(unsigned char owner);
void rb_fiber_stacks_forget(unsigned char owner);
}

namespace Tessarine {
namespace {

// Each number but none's: the program that has it, and the share that it counts in, by its place among the shares.
struct Numbering {
    bool given = false;
    int share = 0;
};
// What each share counted in is: by which share, and how many numbered programs count in it.
struct Sharing {
    const ProgramMark::Share* share = nullptr;
    int programs = 0;
};
std::array<Numbering, HeldMemory::CROWD + 1> numberings;
std::array<Sharing, HeldMemory::CROWD + 1> sharings;
// Numbers are given in turn, so that the objects left by a program that ended long ago are all that may still carry
// its number when another program is given it.
int last_given = 0;
// What ended programs held, since the memory watch last asked.
int64_t left_by_ended = 0;

// A number that had gone, given again: what the last program that had it left is no program's now.
void give(HeldMemory::Number number, int share) {
    rb_gc_owner_forget(number);
    rb_fiber_stacks_forget(number);
    rb_gc_owner_leave(number);
    numberings[number] = {true, share};
    ++sharings[share].programs;
}

HeldMemory::Number number_for(const ProgramMark::Share* share) {
    for (int tried = 1; tried <= HeldMemory::LAST; ++tried) {
        const int number = (last_given + tried - 1) % HeldMemory::LAST + 1;
        if (numberings[number].given)
            continue;
        // The share's place, where programs count in it already, or a free one; never the crowd's.
        int place = 0;
        for (int at = 1; at < HeldMemory::CROWD && !place; ++at)
            if (sharings[at].programs > 0 && sharings[at].share == share)
                place = at;
        for (int at = 1; at < HeldMemory::CROWD && !place; ++at)
            if (sharings[at].programs == 0)
                place = at;
        sharings[place].share = share;
        give(static_cast<HeldMemory::Number>(number), place);
        last_given = number;
        return static_cast<HeldMemory::Number>(number);
    }
    // Past every number, the programs share one, and one share, whose objects no program sees, not even their own.
    if (!numberings[HeldMemory::CROWD].given)
        give(HeldMemory::CROWD, HeldMemory::CROWD);
    else
        ++sharings[HeldMemory::CROWD].programs;
    return HeldMemory::CROWD;
}

// What the programs of each share hold together, by the share's place: with their fibers' stacks, or in their heaps
// alone.
std::array<int64_t, HeldMemory::CROWD + 1> held_by_shares(bool stacks = true) {
    std::array<int64_t, HeldMemory::CROWD + 1> held{};
    for (int number = 1; number <= HeldMemory::CROWD; ++number)
        if (numberings[number].given)
            held[numberings[number].share] +=
                rb_gc_owner_held(static_cast<HeldMemory::Number>(number)) +
                (stacks ? rb_fiber_stacks_held(static_cast<HeldMemory::Number>(number)) : 0);
    return held;
}

// What the kernel leaves free below a program's small mapping, for the desktop's own work.
constexpr int64_t DESKTOP_RESERVE = 12 * MIB;

// The room kept for a program yet to start: a program that starts and makes 3 MB of strings in 64 KB pieces and small
// objects besides takes 4.1 MB of what is free, as its heaps' pages, headers and the blocks that they keep free between
// its strings count in no object's bytes.
constexpr int64_t NEXT_ROOM = 6 * MIB;

// What the code of the running program must leave free: for the floors that the other shares lack, from the pages that
// its stacks touch and from its mappings; and from its mappings alone (of its heaps, and of its fibers' stacks), where
// its heaps hold more than its floor, the room of a program yet to start, out of what is free past the desktop's
// reserve and what every share lacks. A program that starts takes that room as its own floor, as it then lacks all of
// it; room for the next is kept again only once that much is free again, as programs end or their garbage is
// collected. A deep call's stack grows into that room, so that it reaches its depth limit, and gives it back once it
// has come back (machine_stack_give_back_below).
struct Kept {
    int64_t for_floors, from_mappings;
};

Kept kept_for_all_but(HeldMemory::Number running, bool for_reserve = false) {
    const std::array<int64_t, HeldMemory::CROWD + 1> held = held_by_shares(), heaps = held_by_shares(false);
    const int own = running ? numberings[running].share : 0;
    int64_t floors = 0, lacking = 0;
    bool hog = false;
    for (int place = 1; place <= HeldMemory::CROWD; ++place) {
        if (sharings[place].programs == 0)
            continue;
        const int64_t lack = HeldMemory::FLOOR - std::clamp(held[place], int64_t{0}, HeldMemory::FLOOR);
        lacking += lack;
        floors += place != own ? lack : 0;
        // Where the reserve is to be set aside again, the room is kept while any program's heaps hold more than its
        // floor, whoever's code asks, as the reserve goes to the first allocation that would fail, that one's most
        // likely.
        hog = hog || ((place == own || for_reserve) && heaps[place] >= HeldMemory::FLOOR);
    }
    if (!hog)
        return {floors, floors};
    const HW::MemoryStats memory = HW::hw_stat();
    const int64_t spare = memory.total_bytes - memory.used_bytes - memory.promised_bytes - DESKTOP_RESERVE - lacking;
    return {floors, floors + std::clamp(spare, int64_t{0}, NEXT_ROOM)};
}

} // namespace

HeldMemory::Numbered::Numbered(const ProgramMark::Share* share) noexcept : number_(share ? number_for(share) : 0) {}

HeldMemory::Numbered::~Numbered() {
    if (!number_)
        return;
    // Its fibers' stacks too, which go only with the fibers that a collection frees.
    left_by_ended += std::max(int64_t{0}, static_cast<int64_t>(rb_gc_owner_held(number_)) +
                                              static_cast<int64_t>(rb_fiber_stacks_held(number_)));
    Sharing& sharing = sharings[numberings[number_].share];
    if (--sharing.programs == 0)
        sharing.share = nullptr;
    if (number_ != CROWD || sharing.programs == 0) {
        numberings[number_] = {};
        rb_gc_owner_forget(number_);
        rb_fiber_stacks_forget(number_);
    }
}

HeldMemory::Entered::Entered(Number number) noexcept : outer_(rb_gc_owner()) {
    rb_gc_set_owner(number);
    tell_kernel(number);
}

HeldMemory::Entered::~Entered() {
    rb_gc_set_owner(outer_);
    tell_kernel(outer_);
}

// A count may fall below nothing: what one program grew of another's string is freed with the other's objects.
int64_t HeldMemory::held(Number number) {
    return number && numberings[number].given ? std::max(int64_t{0}, held_by_shares()[numberings[number].share]) : 0;
}

int64_t HeldMemory::held_by_programs() {
    const std::array<int64_t, CROWD + 1> held = held_by_shares();
    int64_t all = 0;
    for (int place = 1; place <= CROWD; ++place)
        all += sharings[place].programs > 0 ? std::max(int64_t{0}, held[place]) : 0;
    return all;
}

bool HeldMemory::any_past_floor() {
    const std::array<int64_t, CROWD + 1> heaps = held_by_shares(false);
    for (int place = 1; place <= CROWD; ++place)
        if (sharings[place].programs > 0 && heaps[place] >= FLOOR)
            return true;
    return false;
}

int64_t HeldMemory::kept_for_others() {
    const Number running = rb_gc_owner();
    tell_kernel(running);
    return kept_for_all_but(running).for_floors;
}

int64_t HeldMemory::kept_from_reserve() {
    return kept_for_all_but(rb_gc_owner(), true).from_mappings;
}

bool HeldMemory::program_runs() {
    return rb_gc_owner() != 0;
}

bool HeldMemory::within_floor() {
    const Number running = rb_gc_owner();
    return running && held(running) < FLOOR;
}

int64_t HeldMemory::take_left_by_ended() {
    return std::exchange(left_by_ended, 0);
}

// A program that holds less than its floor has the rest of it kept for it, which its stacks may take as its mappings
// may; one that holds more leaves the others' floors with both, and what else is kept with its mappings.
void HeldMemory::tell_kernel(Number running) {
    if (!running) {
        HW::hw_keep_for_other_programs(std::nullopt);
        HW::hw_keep_from_mappings(0);
        HW::hw_stacks_leave_floors(false);
        return;
    }
    const Kept kept = kept_for_all_but(running);
    HW::hw_keep_for_other_programs(static_cast<uint64_t>(kept.for_floors));
    HW::hw_keep_from_mappings(static_cast<uint64_t>(kept.from_mappings));
    HW::hw_stacks_leave_floors(held(running) >= FLOOR);
}

} // namespace Tessarine
