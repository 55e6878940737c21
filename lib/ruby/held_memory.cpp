#include "lib/ruby/held_memory.h"

#include <algorithm>
#include <array>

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
}

namespace Tessarine {
namespace {

// Each number but none's, with the share that has it and how many programs of it run.
struct Numbering {
    const ProgramMark::Share* share = nullptr;
    int programs = 0;
};
// The last of the 256 that a slot can note marks what the programs that ended left, and is given to none.
constexpr int NUMBERS = 255;
std::array<Numbering, NUMBERS> numberings;
// Numbers are given in turn, so that the objects left by a program that ended long ago are all that may still carry
// its number when another share is given it.
int last_given = 0;

HeldMemory::Number number_for(const ProgramMark::Share* share) {
    for (int number = 1; number < NUMBERS; ++number)
        if (numberings[number].programs > 0 && numberings[number].share == share) {
            ++numberings[number].programs;
            return static_cast<HeldMemory::Number>(number);
        }
    for (int tried = 1; tried < NUMBERS; ++tried) {
        const int number = (last_given + tried - 1) % (NUMBERS - 1) + 1;
        if (numberings[number].programs == 0) {
            numberings[number] = {share, 1};
            rb_gc_owner_forget(static_cast<HeldMemory::Number>(number));
            // Or the new share would find what the last one left in ObjectSpace.
            rb_gc_owner_leave(static_cast<HeldMemory::Number>(number));
            last_given = number;
            return static_cast<HeldMemory::Number>(number);
        }
    }
    // More programs than numbers: what the rest hold is nobody's, as the system's is.
    return 0;
}

// What the programs numbered but the one given lack of their floors.
int64_t kept_for_all_but(HeldMemory::Number running) {
    int64_t kept = 0;
    for (int number = 1; number < NUMBERS; ++number)
        if (numberings[number].programs > 0 && number != running)
            kept += HeldMemory::FLOOR - std::clamp(HeldMemory::held(static_cast<HeldMemory::Number>(number)),
                                                   int64_t{0}, HeldMemory::FLOOR);
    return kept;
}

} // namespace

HeldMemory::Numbered::Numbered(const ProgramMark::Share* share) noexcept : number_(share ? number_for(share) : 0) {}

HeldMemory::Numbered::~Numbered() {
    if (number_ && --numberings[number_].programs == 0) {
        numberings[number_].share = nullptr;
        rb_gc_owner_forget(number_);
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
    return number ? std::max(int64_t{0}, static_cast<int64_t>(rb_gc_owner_held(number))) : 0;
}

int64_t HeldMemory::kept_for_others() {
    const Number running = rb_gc_owner();
    tell_kernel(running);
    return kept_for_all_but(running);
}

bool HeldMemory::program_runs() {
    return rb_gc_owner() != 0;
}

bool HeldMemory::within_floor() {
    const Number running = rb_gc_owner();
    return running && held(running) < FLOOR;
}

void HeldMemory::tell_kernel(Number running) {
    HW::hw_keep_for_other_programs(running ? std::optional(static_cast<uint64_t>(kept_for_all_but(running)))
                                           : std::nullopt);
}

} // namespace Tessarine
