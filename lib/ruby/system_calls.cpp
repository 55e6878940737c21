#include "lib/ruby/system_calls.h"

#include <algorithm>
#include <new>
#include <ranges>

#include "lib/ruby/fiber_switches.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/thread_status.h"

namespace Tessarine {
namespace {

// Kept apart, so that what it takes to grow the list saves no registers in the calls that find room.
[[gnu::noinline]] bool pin_growing(std::vector<SystemCalls::Pin>& pins, Raw fiber) noexcept {
    try {
        pins.push_back({fiber, 1});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Written out in each of the two callers, so that a bound call makes no call for it but the one that finds its fiber;
// only the first pin of so many, which needs more room, makes one more.
[[gnu::always_inline]] inline bool pin_in(std::vector<SystemCalls::Pin>& pins, Raw fiber) noexcept {
    if (!pins.empty() && pins.back().fiber == fiber) {
        ++pins.back().count;
        return true;
    }
    if (pins.size() == pins.capacity())
        return pin_growing(pins, fiber);
    pins.push_back({fiber, 1});
    return true;
}

} // namespace

bool SystemCalls::pin(Raw fiber) noexcept {
    return pin_in(pins, fiber);
}

bool SystemCalls::pin() noexcept {
    try {
        start();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return pin(rb_fiber_current());
}

bool SystemCalls::begin_call() noexcept {
    if (!pin_in(pins, rb_fiber_current()))
        return false;
    ++depth;
    return true;
}

bool SystemCalls::pinned(Raw fiber) const {
    return std::ranges::any_of(pins, [&](const Pin& pin) { return pin.fiber == fiber; });
}

bool SystemCalls::holds(Raw fiber) const {
    return fiber == task_stand_in || pinned(fiber) || std::ranges::find(interpreting, fiber) != interpreting.end() ||
           std::ranges::find(relaying, fiber) != relaying.end() ||
           std::ranges::find(passing_on, fiber) != passing_on.end();
}

void SystemCalls::give_up_for_killed_task(Raw task_fiber) const noexcept {
    mark_given_up(task_fiber, Qtrue);
    for (const Raw fiber : interpreting)
        mark_given_up(fiber, Qtrue);
    for (const Pin& pin : pins)
        mark_given_up(pin.fiber, Qtrue);
    for (const Raw fiber : relaying)
        mark_given_up(fiber, Qtrue);
    for (const Raw fiber : passing_on)
        mark_given_up(fiber, Qtrue);
    thread_status_running();
}

void SystemCalls::forget_evaluation(Raw fiber) noexcept {
    if (const auto last = std::ranges::find(interpreting | std::views::reverse, fiber); last != interpreting.rend())
        interpreting.erase(std::next(last).base());
}

Stopped::Stopped() : Stopped(running_calls ? running_calls->stops.why() : STOPPED) {}

void stop_from_call(Verdict verdict) {
    switch (verdict) {
    case Verdict::CONTINUE: return;
    case Verdict::INTERRUPT: break;
    case Verdict::ABORT: running_calls->stops.abort(); break;
    case Verdict::GIVE_UP_TASK: running_calls->stops.give_up(Stops::Exit::GIVE_UP_TASK); break;
    case Verdict::GIVE_UP_CALL: running_calls->stops.give_up(Stops::Exit::GIVE_UP_CALL); break;
    case Verdict::OUT_OF_MEMORY: throw std::bad_alloc();
    }
    throw Stopped();
}

} // namespace Tessarine
