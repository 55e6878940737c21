#include "lib/ruby/fiber.h"

#include <utility>

#include "lib/base/scope_exit.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/machine_stack.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_calls.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/unseen.h"

extern "C" void rb_fiber_prepare_stack(VALUE fiber);
// Whether the running fiber's stack counts in a program's share (scripts/ruby-patches/).
extern "C" int rb_fiber_stack_counted_p();

namespace {

// Why a fiber has been woken. Ruby code can get hold of a task's fiber and resume it too, but gives no order.
enum class Order { NONE, RUN, UNWIND };

Order order = Order::NONE;

// Deliberately no std::exception.
struct Unwinding {};

// What native code may lay below the point where a task was paused before its next stack check: twice the room that a
// check of calls has there.
constexpr size_t ROOM_TO_GO_ON = 32 * 1024;

void switch_to(const Tessarine::Value& fiber, Order new_order) {
    order = new_order;
    const auto failure = attempt(
        [&] { Tessarine::protect([&] { return rb_fiber_resume_kw(fiber.raw(), 0, nullptr, RB_NO_KEYWORDS); }); });
    order = Order::NONE;
    // The way out of a fiber that has ended, where its alarms waited, is over: those from here on are its resumer's.
    if (!RTEST(rb_fiber_alive_p(fiber.raw())))
        Tessarine::running_calls->returning = false;
    if (failure)
        throw *failure;
}

} // namespace

// A task's stack is the system's to give, from the memory that the desktop keeps for its own work, as the rest of a
// task's start is: a program always starts, whatever the others hold, and is told of the memory that it lacks as it
// runs.
Fiber::Fiber(std::function<void()> body)
    : body_(std::move(body)),
      fiber_(Tessarine::protect([this] { return rb_fiber_new(enter, RB_LONG2FIX(reinterpret_cast<long>(this))); })) {
    const Tessarine::HeldMemory::Entered system(0);
    Tessarine::protect([this] {
        rb_fiber_prepare_stack(fiber_.raw());
        Tessarine::Unseen::hide_for_good(fiber_.raw());
        return Qnil;
    });
}

Fiber::Fiber(Tessarine::Value fiber) : fiber_(std::move(fiber)) {
    if (!RTEST(rb_obj_is_fiber(fiber_.raw())))
        throw TypeError("wrong argument type {} (expected Fiber)", rb_obj_classname(fiber_.raw()));
}

void Fiber::resume() {
    started_ = true;
    switch_to(fiber_, Order::RUN);
    if (failure_)
        throw *std::exchange(failure_, std::nullopt);
}

void Fiber::yield() {
    // What the code paused here holds off of the thread's interrupts it holds off for itself alone.
    const Tessarine::Raw masks = Tessarine::set_aside_interrupt_masks();
    const ScopeExit put_back([masks] { Tessarine::put_back_interrupt_masks(masks); });
    // Only an ordered wake-up may return: the frames above may belong to a task that was killed long ago.
    for (order = Order::NONE;;) {
        // A stand-in yields to its own interpret(), which relays the yield; no other fiber's yield is its to relay.
        // Its interpret() and the task's fiber wait in native code until the stand-in is handed the processor back, so
        // the alarms that Ruby handles on the way there are not theirs: a stop raised there would unwind the
        // interpret() and leave the stand-in behind, alive, held by nobody and not given up. They are the stand-in's,
        // which has its stops at its next alarm.
        auto& calls = *Tessarine::running_calls;
        const bool relayed = Tessarine::protect([] { return rb_fiber_current(); }) == calls.task_stand_in;
        if (relayed)
            calls.relayed_by = calls.task_stand_in, calls.returning = true;
        const auto failure =
            attempt([] { Tessarine::protect([] { return rb_fiber_yield_kw(0, nullptr, RB_NO_KEYWORDS); }); });
        if (relayed)
            Tessarine::running_calls->returning = false;
        const Order given = std::exchange(order, Order::NONE);
        if (given == Order::UNWIND)
            throw Unwinding();
        if (failure && (given == Order::RUN || failure->class_name() == "FiberError"))
            throw *failure;
        // A task paused inside a native call goes on from no stack check, and where memory is short for stacks the
        // pages below may have gone to others meanwhile: a program's has them first, or is told NoMemoryError where it
        // went on, its stack being short of memory rather than at its depth. So however many were paused so, only the
        // one that runs as memory runs out takes of the pages that only a stack's touch may take.
        if (given == Order::RUN && rb_fiber_stack_counted_p() && !machine_stack_room_to_go_on(ROOM_TO_GO_ON))
            throw Error("NoMemoryError", "failed to allocate memory");
        if (given == Order::RUN)
            return;
    }
}

void Fiber::hand_on(Tessarine::Raw fiber) {
    switch_to(Tessarine::Value(fiber), Order::RUN);
}

bool Fiber::alive() const {
    return RTEST(rb_fiber_alive_p(fiber_.raw()));
}

bool Fiber::is_current() const {
    return Tessarine::protect([] { return rb_fiber_current(); }) == fiber_.raw();
}

void Fiber::unwind() {
    if (started_ && alive())
        switch_to(fiber_, Order::UNWIND);
}

Tessarine::Raw Fiber::enter(Tessarine::Raw, Tessarine::Raw self, int, const Tessarine::Raw*, Tessarine::Raw) {
    Tessarine::forget_frames_given_up();
    if (std::exchange(order, Order::NONE) == Order::RUN)
        reinterpret_cast<Fiber*>(RB_FIX2LONG(self))->run_body();
    return Qnil;
}

// Once the body has returned, only the interpreter's way out of the fiber is left, where it answers the alarms that
// wait: they are for the task's next code, not for the system's that ran it, so a refusal of memory or a stop lands in
// none of it.
void Fiber::run_body() noexcept {
    try {
        failure_ = attempt(body_);
    } catch (const Unwinding&) {
    }
    Tessarine::running_calls->returning = true;
}
