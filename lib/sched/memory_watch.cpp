#include "lib/sched/memory_watch.h"

#include <algorithm>
#include <utility>

#include "lib/ruby/scheduling.h"

namespace {

// While one program sits on the memory, the others may go on as long as they grow by less than this.
constexpr int64_t LEEWAY = 3 * MIB / 2;
// What the kernel leaves free below a program's small mapping.
constexpr int64_t DESKTOP_FLOOR = 12 * MIB;
// What programs that ended held, past which it is collected at once: what a program keeps out of the others' floors
// is back as it ends, however much is free besides. While memory is short, anything that they held is, so that the
// floor kept for the next program to start is whole again before it starts.
constexpr int64_t LEFT_BY_ENDED = 4 * MIB;

// Ruby's reserve counts as free: it goes to the first allocation that would fail.
int64_t free_bytes() {
    const HW::MemoryStats memory = HW::hw_stat();
    return memory.total_bytes - memory.used_bytes - memory.promised_bytes +
           static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
}

// What is kept for the floors of the programs but the one whose code runs is not the running code's, where that one
// holds more than its own floor: between steps, that is every program's. A program within its floor is judged by what
// is free.
int64_t available() {
    const int64_t kept = Tessarine::Scheduling::kept_for_other_programs();
    return free_bytes() - (Tessarine::Scheduling::within_floor() ? 0 : kept);
}

// The system's own work takes what is free, the programs' floors too, as the programs are told before they reach it.
int64_t available_to_open() {
    return Tessarine::Scheduling::program_runs() ? available() : free_bytes();
}

} // namespace

// The code that was given the reserve is told unless a collection takes it back, since it would have none for its next
// failure, or leaves it within its floor. What other code was given is not this code's doing: from here on, it is
// judged by what it takes itself.
bool MemoryWatch::exhausted(bool drew) {
    const size_t draws = Tessarine::Scheduling::reserve_draws();
    if (std::exchange(draws_seen_, draws) != draws && !drew) {
        limit_ = std::min(limit_, available() - LEEWAY);
        garbage_expected_ = true;
    }
    // A program within its floor takes what is free down to the desktop's floor, where the kernel refuses it what the
    // others lack of theirs. Given the reserve, it is not told where its collection left it within its floor and room
    // for the reserve past the others' floors: its own garbage was what it lacked, and the reserve is set aside again
    // after the next collection that leaves room for it.
    if (drew) {
        collect();
        const bool room_again =
            Tessarine::Scheduling::within_floor() && free_bytes() - Tessarine::Scheduling::kept_for_other_programs() >=
                                                         DESKTOP_FLOOR + static_cast<int64_t>(MemoryReserve::BYTES);
        if (!Tessarine::Scheduling::reserve_held() && !room_again)
            return told();
    }
    const int64_t limit = Tessarine::Scheduling::within_floor() ? std::min(limit_, DESKTOP_FLOOR) : limit_;
    if (available() >= limit)
        return false;
    // A second collection just after the first would find nothing that the first did not, and hold the machine as long.
    if (!drew) {
        collect();
        if (available() >= limit)
            return false;
    }
    return told();
}

bool MemoryWatch::told() {
    limit_ = available() - LEEWAY;
    garbage_expected_ = true;
    return true;
}

// The room is the kernel's to give, so the collection gives back every object page that it leaves empty, of which the
// interpreter would keep two thirds for the programs' objects to come.
bool MemoryWatch::has_room(int64_t bytes) {
    if (available_to_open() >= bytes)
        return true;
    Tessarine::Scheduling::collect_garbage_giving_back_empty_pages();
    return available_to_open() >= bytes;
}

// A program past its floor where memory is short has taken what it may, or is about to: it leaves the user the
// desktop's floor to end it from, though the desktop's own windows took some of what they would have needed besides.
int64_t MemoryWatch::room_for_the_desktop(int64_t least, int64_t usual) {
    if (free_bytes() < SHORT && Tessarine::Scheduling::a_program_past_its_floor())
        return least;
    return std::max(least, usual - Tessarine::Scheduling::held_by_programs());
}

// Whatever calls for it, one collection is made between two rounds at most, and none after a round in whose steps the
// watch collected: the tasks have their turn between two, so that none waits for more than one whole collection of the
// watch's. It gives back every object page that it leaves empty, which a program's own then fill again before it is
// told. What a collection of the garbage of ended programs frees may hold the last reference to more, their objects
// that had finalizers say: where it brought much, the next round collects again.
void MemoryWatch::reclaim() {
    if (!std::exchange(collected_in_round_, false)) {
        const bool due = free_bytes() < SHORT && HW::hw_ticks() >= next_reclaim_;
        const int64_t left_by_ended = Tessarine::Scheduling::take_left_by_ended_programs();
        const bool left = left_by_ended >= LEFT_BY_ENDED || (left_by_ended > 0 && free_bytes() < SHORT);
        const bool again = std::exchange(collect_again_, false);
        if (std::exchange(garbage_expected_, false) || due || left || again) {
            const int64_t before = HW::hw_stat().used_bytes;
            Tessarine::Scheduling::collect_garbage_giving_back_empty_pages();
            collect_again_ = left && HW::hw_stat().used_bytes < before - MIB / 2;
            next_reclaim_ = HW::hw_ticks() + TICKS_PER_SECOND;
        }
    }
    // Once memory is back, the code is judged by the usual limit again, but keeps the leeway that it was given when it
    // was told until it has that much past the limit: else it would be told again for what it was allowed to take.
    if (available() >= EXHAUSTED)
        limit_ = std::min(EXHAUSTED, std::max(limit_, available() - LEEWAY));
}

void MemoryWatch::collect() {
    Tessarine::Scheduling::collect_garbage();
    collected_in_round_ = true;
}
