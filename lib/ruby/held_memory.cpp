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

// What the programs of each share hold together, by the share's place.
std::array<int64_t, HeldMemory::CROWD + 1> held_by_shares() {
    std::array<int64_t, HeldMemory::CROWD + 1> held{};
    for (int number = 1; number <= HeldMemory::CROWD; ++number)
        if (numberings[number].given)
            held[numberings[number].share] += rb_gc_owner_held(static_cast<HeldMemory::Number>(number)) +
                                              rb_fiber_stacks_held(static_cast<HeldMemory::Number>(number));
    return held;
}

// What the shares but the running program's lack of their floors.
int64_t kept_for_all_but(HeldMemory::Number running) {
    const std::array<int64_t, HeldMemory::CROWD + 1> held = held_by_shares();
    const int own = running ? numberings[running].share : 0;
    int64_t kept = 0;
    for (int place = 1; place <= HeldMemory::CROWD; ++place)
        if (sharings[place].programs > 0 && place != own)
            kept += HeldMemory::FLOOR - std::clamp(held[place], int64_t{0}, HeldMemory::FLOOR);
    return kept;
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

int64_t HeldMemory::kept_for_others() {
    const Number running = rb_gc_owner();
    tell_kernel(running);
    return kept_for_all_but(running);
}

int64_t HeldMemory::kept_from_reserve() {
    return kept_for_all_but(rb_gc_owner());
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
// may; one that holds more leaves the others' floors with both.
void HeldMemory::tell_kernel(Number running) {
    HW::hw_keep_for_other_programs(running ? std::optional(static_cast<uint64_t>(kept_for_all_but(running)))
                                           : std::nullopt);
    HW::hw_stacks_leave_floors(running && held(running) >= FLOOR);
}

} // namespace Tessarine
