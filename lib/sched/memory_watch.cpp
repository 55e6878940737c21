#include "lib/sched/memory_watch.h"

#include <algorithm>
#include <utility>

#include "lib/ruby/scheduling.h"

namespace {

// While one program sits on the memory, the others may go on as long as they grow by less than this.
constexpr int64_t LEEWAY = 3 * MIB / 2;

// Ruby's reserve counts as free: it goes to the first allocation that would fail.
int64_t available() {
    const HW::MemoryStats memory = HW::hw_stat();
    return memory.total_bytes - memory.used_bytes - memory.promised_bytes +
           static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
}

} // namespace

// The code that was given the reserve is told unless a collection takes it back, since it would have none for its next
// failure. What other code was given is not this code's doing: from here on, it is judged by what it takes itself.
bool MemoryWatch::exhausted(bool drew) {
    const size_t draws = Tessarine::Scheduling::reserve_draws();
    if (std::exchange(draws_seen_, draws) != draws && !drew) {
        limit_ = std::min(limit_, available() - LEEWAY);
        garbage_expected_ = true;
    }
    if (drew) {
        Tessarine::Scheduling::collect_garbage();
        if (!Tessarine::Scheduling::reserve_held())
            return told();
    }
    if (available() >= limit_)
        return false;
    Tessarine::Scheduling::collect_garbage();
    if (available() >= limit_)
        return false;
    return told();
}

bool MemoryWatch::told() {
    limit_ = available() - LEEWAY;
    garbage_expected_ = true;
    return true;
}

bool MemoryWatch::has_room(int64_t bytes) {
    if (available() >= bytes)
        return true;
    Tessarine::Scheduling::collect_garbage();
    return available() >= bytes;
}

void MemoryWatch::reclaim() {
    const bool due = available() < SHORT && HW::hw_ticks() >= next_reclaim_;
    if (std::exchange(garbage_expected_, false) || due) {
        Tessarine::Scheduling::collect_garbage();
        next_reclaim_ = HW::hw_ticks() + TICKS_PER_SECOND;
    }
    if (available() >= EXHAUSTED)
        limit_ = EXHAUSTED;
}
