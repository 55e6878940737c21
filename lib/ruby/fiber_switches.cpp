#include "lib/ruby/fiber_switches.h"

#include <algorithm>
#include <new>
#include <ranges>
#include <string_view>
#include <vector>

#include <ruby/encoding.h>

#include "lib/platform/hw.h"
#include "lib/ruby/cfunc_of.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/host.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_calls.h"

extern "C" {
VALUE __real_rb_fiber_yield(int count, const VALUE* values);
VALUE __wrap_rb_fiber_yield(int count, const VALUE* values);
VALUE __wrap_rb_fiber_resume(VALUE fiber, int count, const VALUE* values);
void rb_fiber_forget_waits_of(VALUE fiber);
}

namespace Tessarine {
namespace {

// What is known of a fiber that Ruby itself does not say. A fiber given up is dead to every program; one in the middle
// of a transfer of its own waits there, and Ruby resumes no such fiber.
enum class FiberMark { GIVEN_UP, IN_TRANSFER };

// Each mark is kept in the fiber itself, so that it goes with it. No program can name it, and a fiber that a program
// froze is marked all the same. Their names are made at boot: made first under a shortage, the error would leave the
// name half made, and a killed program's fibers could then not be given up.
ID given_up_mark = 0, in_transfer_mark = 0;

ID name_of(FiberMark mark) {
    return mark == FiberMark::GIVEN_UP ? given_up_mark : in_transfer_mark;
}

// False when there was no memory to mark it.
bool mark_fiber(VALUE fiber, FiberMark mark, VALUE value) {
    const auto set = [&] {
        const bool frozen = RB_OBJ_FROZEN_RAW(fiber);
        RB_FL_UNSET_RAW(fiber, RUBY_FL_FREEZE);
        rb_ivar_set(fiber, name_of(mark), value);
        if (frozen)
            RB_FL_SET_RAW(fiber, RUBY_FL_FREEZE);
        return Qnil;
    };
    const Callback marking(set);
    int state = 0;
    rb_protect(marking.function, marking.argument, &state);
    rb_set_errinfo(Qnil);
    return state == 0;
}

bool marked(Raw fiber, FiberMark mark) {
    return RTEST(rb_attr_get(fiber, name_of(mark)));
}

// The fiber that the interpreter started on, which steps every task.
VALUE root_fiber = Qnil;
// Found at boot, since a program may remove or replace the constant.
VALUE fiber_error = Qnil;

// Every switch of Ruby code into a fiber comes through here, as adopt() asks refusal() too.
void refuse_entry(VALUE fiber) {
    if (const auto why = refusal(fiber, Entry::SWITCH))
        rb_raise(fiber_error, "%s", why->data());
}

[[noreturn]] void refuse_to_leave() {
    rb_raise(fiber_error, "can't leave a fiber in the middle of a call to the system");
}

// When a fiber is switched back to, Ruby handles the alarms that wait before it hands the fiber what it was given: a
// value, or what ended the fiber that it resumed. Had the scheduler taken the processor there, its own resume would be
// handed over instead, and that would be lost. Only a task's own fiber and its stand-ins are ever preempted, so only
// their switches are counted, in the task: a fiber that is never switched back to leaves nothing behind once its task
// has gone on.
template <typename Switch>
VALUE counted_switch(const Switch& away) {
    if (!in_place_of_task_fiber())
        return away();
    ++running_calls->switching;
    const Callback call(away);
    const auto done = [](VALUE) {
        // It may come back in another task's step, which never counted it.
        if (in_place_of_task_fiber() && running_calls->switching > 0)
            --running_calls->switching;
        return Qnil;
    };
    return rb_ensure(call.function, call.argument, done, Qnil);
}

template <typename Switch>
VALUE switch_fiber(const Switch& away) {
    const auto counted = [&] { return counted_switch(away); };
    return switch_carrying_aborts(Callback(counted));
}

bool noted(std::vector<Raw>& fibers, VALUE fiber) noexcept {
    try {
        fibers.push_back(fiber);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool resumed_by_relay(VALUE fiber) {
    const auto& resumed = running_calls->resumed;
    return std::ranges::find(resumed, fiber) != resumed.end();
}

bool evaluated_for_relay(VALUE fiber) {
    const auto& aside = running_calls->relaying_aside;
    return std::ranges::find(aside, fiber) != aside.end();
}

// The transfer that went into the fiber and waits to come back, whose fiber could give the processor on: the last, and
// so one that Ruby has not come back to since. A fiber given up is gone back into by nothing.
std::optional<SystemCalls::Transfer> transfer_into(VALUE fiber) {
    const auto& transfers = running_calls->transfers;
    for (auto transfer = transfers.rbegin(); transfer != transfers.rend(); ++transfer)
        if (transfer->to == fiber)
            return marked(transfer->from, FiberMark::GIVEN_UP) ? std::nullopt : std::optional(*transfer);
    return std::nullopt;
}

// Whether the fiber, which the task's code went into, can give the processor back for a pause, and so on up to the
// task's own fiber. Each fiber waits in one transfer at most, so the fibers walked through are each another.
bool hands_back(VALUE fiber) {
    for (size_t walked = 0; walked <= running_calls->transfers.size(); ++walked) {
        if (resumed_by_relay(fiber) || evaluated_for_relay(fiber))
            return true;
        const auto into = transfer_into(fiber);
        if (!into)
            return false;
        if (into->from_task)
            return true;
        fiber = into->from;
    }
    return false;
}

// Whether a fiber that the current one goes into could have a pause given on through it.
bool relays_from_here() {
    return host && (in_place_of_task_fiber() || hands_back(rb_fiber_current()));
}

// The current fiber gives the processor back for a pause: by a yield to its resumer, or by a transfer back to the fiber
// that went into it, which does the same. Each such fiber is noted where another program sees it as it would see it
// running, or as the fiber in a transfer that it is. False, having given nothing, where it can give it to none. Alarms
// that Ruby handles as the fiber is switched back to may raise in it: the note goes all the same.
bool hand_back(bool shown) {
    const VALUE fiber = rb_fiber_current();
    const bool evaluated = evaluated_for_relay(fiber), resumed = evaluated || resumed_by_relay(fiber);
    const auto into = resumed ? std::nullopt : transfer_into(fiber);
    auto& noted_in = shown && !evaluated ? running_calls->relaying : running_calls->passing_on;
    if ((!resumed && !into) || !noted(noted_in, fiber))
        return false;
    const auto away = [&] {
        running_calls->relayed_by = fiber;
        running_calls->returning = true;
        return resumed ? rb_fiber_yield_kw(0, nullptr, RB_NO_KEYWORDS)
                       : rb_fiber_transfer_kw(into->from, 0, nullptr, RB_NO_KEYWORDS);
    };
    const Callback call(away);
    int state = 0;
    rb_protect(call.function, call.argument, &state);
    if (!noted_in.empty())
        noted_in.pop_back();
    // Ruby refused the switch before it was made: nobody took the relay.
    if (state != 0 && running_calls->relayed_by == fiber) {
        running_calls->relayed_by = RAW_NIL;
        running_calls->returning = false;
        rb_set_errinfo(Qnil);
        return false;
    }
    if (state != 0)
        rb_jump_tag(state);
    return true;
}

VALUE relay_yield(VALUE) {
    return hand_back(true) ? Qtrue : Qfalse;
}

// The resumer of a fiber that paused, or the fiber that transferred to it, has the processor: the task's own fiber, or
// its stand-in, lets the other tasks run where it may, and any other fiber hands the pause back in its turn. Only an
// ordered wake-up comes back to a task's fiber, and its failures are the paused fiber's to meet there, at its next
// alarm or pause: so are the alarms that Ruby answers on the way back, whose stops would otherwise be spent on the
// resumer, outside every rescue clause of the fiber's.
void give_on_pause(VALUE fiber, bool resumer) {
    if (!in_place_of_task_fiber()) {
        if (!hand_back(resumer))
            HW::hw_hlt();
        return;
    }
    if (!host->in_interpreted_task()) {
        HW::hw_hlt();
        return;
    }
    running_calls->returning = true;
    try {
        Fiber::yield();
    } catch (...) {
    }
    running_calls->returning = false;
    RB_GC_GUARD(fiber);
}

// A resume that the task's own fiber makes, or a fiber that it resumed or went into: a pause in the fiber resumed comes
// back here to be given on, and the fiber is resumed again for it to go on.
template <typename Switch>
VALUE resume_relaying(VALUE fiber, const Switch& away) {
    auto& resumed = running_calls->resumed;
    if (!relays_from_here() || !noted(resumed, fiber))
        return switch_fiber(away);
    const auto relaying = [&] {
        VALUE result = switch_fiber(away);
        while (running_calls->relayed_by == fiber) {
            running_calls->relayed_by = RAW_NIL;
            give_on_pause(fiber, true);
            result = switch_fiber([&] { return rb_fiber_resume_kw(fiber, 0, nullptr, RB_NO_KEYWORDS); });
        }
        return result;
    };
    const Callback call(relaying);
    const auto done = [](VALUE) {
        if (!running_calls->resumed.empty())
            running_calls->resumed.pop_back();
        return Qnil;
    };
    return rb_ensure(call.function, call.argument, done, Qnil);
}

bool noted(std::vector<SystemCalls::Transfer>& transfers, SystemCalls::Transfer transfer) noexcept {
    try {
        transfers.push_back(transfer);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The current fiber is marked in a transfer until the transfer comes back to it, however it comes back, if ever. With
// no memory for the mark there is no transfer: unmarked, the fiber would be taken for one that a resume may start.
template <typename Switch>
VALUE transferring(const Switch& away) {
    const VALUE fiber = rb_fiber_current();
    if (!mark_fiber(fiber, FiberMark::IN_TRANSFER, Qtrue))
        rb_memerror();
    const Callback call(away);
    const auto back = [](VALUE fiber) { return mark_fiber(fiber, FiberMark::IN_TRANSFER, Qfalse), Qnil; };
    return rb_ensure(call.function, call.argument, back, fiber);
}

// A transfer from the task's own fiber, or from a fiber that could give a pause on: one in the fiber gone into comes
// back here by a transfer to be given on, and the fiber is gone into again for it to go on. Whatever else comes back
// here ends the transfer, as in Ruby.
template <typename Switch>
VALUE transfer_relaying(VALUE fiber, const Switch& away) {
    const VALUE from = rb_fiber_current();
    if (!relays_from_here() || !noted(running_calls->transfers, {from, fiber, in_place_of_task_fiber()}))
        return switch_fiber([&] { return transferring(away); });
    const auto relaying = [&] {
        VALUE result = switch_fiber([&] { return transferring(away); });
        while (running_calls->relayed_by == fiber) {
            running_calls->relayed_by = RAW_NIL;
            give_on_pause(fiber, false);
            result = switch_fiber(
                [&] { return transferring([&] { return rb_fiber_transfer_kw(fiber, 0, nullptr, RB_NO_KEYWORDS); }); });
        }
        return result;
    };
    const Callback call(relaying);
    const auto done = [](VALUE from) {
        auto& transfers = running_calls->transfers;
        if (const auto own = std::ranges::find(transfers | std::views::reverse, from, &SystemCalls::Transfer::from);
            own != transfers.rend())
            transfers.erase(std::next(own).base());
        return Qnil;
    };
    return rb_ensure(call.function, call.argument, done, from);
}

// Every way for Ruby code to give up its fiber comes through these, and Ruby's own Fiber.yield, Fiber#resume,
// Fiber#transfer and Fiber#raise become them. A resume is always fine: what it starts comes back before a call can end.
VALUE yield_fiber(int count, VALUE* values, VALUE) {
    if (running_calls->pinned(rb_fiber_current()))
        refuse_to_leave();
    const int keywords = rb_keyword_given_p();
    return switch_fiber([&] { return rb_fiber_yield_kw(count, values, keywords); });
}

VALUE resume_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    const int keywords = rb_keyword_given_p();
    return resume_relaying(fiber, [&] { return rb_fiber_resume_kw(fiber, count, values, keywords); });
}

// The fiber given may be anywhere, and nothing says whether it comes back.
VALUE transfer_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    if (running_calls->any_pinned())
        refuse_to_leave();
    const int keywords = rb_keyword_given_p();
    return transfer_relaying(fiber, [&] { return rb_fiber_transfer_kw(fiber, count, values, keywords); });
}

// Into a fiber that was left by a transfer, this is one too; into any other it is a resume, which comes back.
VALUE raise_in_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    if (fiber != rb_fiber_current() && running_calls->any_pinned())
        refuse_to_leave();
    const auto raise = [&] { return rb_fiber_raise(fiber, count, values); };
    if (fiber != rb_fiber_current() && marked(fiber, FiberMark::IN_TRANSFER))
        return transfer_relaying(fiber, raise);
    if (fiber == rb_fiber_current())
        return switch_fiber(raise);
    return resume_relaying(fiber, raise);
}

// Ruby's own Fiber#to_s, which Fiber#inspect is too.
MethodOfNoArguments ruby_fiber_to_s = nullptr;

// A fiber in the middle of a relay has handed the processor back to its resumer only for the while that its task
// waits for its turn, and is resumed again before anything else runs on it: to Ruby it runs still, or resumes the one
// that runs.
VALUE fiber_to_s(VALUE fiber) {
    VALUE text = ruby_fiber_to_s(fiber);
    const Relayed where = host ? host->relayed(fiber) : Relayed::NONE;
    static constexpr std::string_view SUSPENDED = " (suspended)>";
    const std::string_view said(RSTRING_PTR(text), RSTRING_LEN(text));
    if (where == Relayed::NONE || !said.ends_with(SUSPENDED))
        return text;
    const std::string_view status = where == Relayed::PAUSED ? " (resumed)>" : " (suspended by resuming)>";
    const VALUE shown = rb_str_new(said.data(), static_cast<long>(said.size() - SUSPENDED.size()));
    rb_str_cat(shown, status.data(), static_cast<long>(status.size()));
    rb_enc_copy(shown, text);
    RB_GC_GUARD(text);
    return shown;
}

} // namespace

// The frames of a fiber given up may be gone before anything wakes it, and the waits that it was in with them: the
// mutexes, condition variables and queues that other fibers share keep none of its waiters from then on.
void mark_given_up(Raw fiber, Raw mark) {
    mark_fiber(fiber, FiberMark::GIVEN_UP, mark);
    if (mark == Qtrue)
        rb_fiber_forget_waits_of(fiber);
}

void keep_fibers_in_calls() {
    const VALUE fiber = rb_path2class("Fiber");
    rb_define_singleton_method(fiber, "yield", yield_fiber, -1);
    rb_define_method(fiber, "resume", resume_fiber, -1);
    rb_define_method(fiber, "transfer", transfer_fiber, -1);
    rb_define_method(fiber, "raise", raise_in_fiber, -1);
    if ((ruby_fiber_to_s = method_of_no_arguments(fiber, rb_intern("to_s")))) {
        rb_define_method(fiber, "to_s", fiber_to_s, 0);
        rb_define_method(fiber, "inspect", fiber_to_s, 0);
    }
    // Made now, so that asking for the current fiber never allocates.
    rb_gc_register_address(&root_fiber);
    root_fiber = rb_fiber_current();
    rb_gc_register_address(&fiber_error);
    fiber_error = rb_path2class("FiberError");
    given_up_mark = rb_intern("given up");
    in_transfer_mark = rb_intern("in a transfer");
}

[[noreturn]] void give_up(Stops::Exit how) {
    running_calls->stops.give_up(how);
    give_up_fibers();
}

std::optional<std::string_view> refusal(Raw fiber, Entry entry) {
    // A task made of a fiber that has ended would never run, though its pid says it does.
    if (marked(fiber, FiberMark::GIVEN_UP) || (entry == Entry::ADOPT && !RTEST(rb_fiber_alive_p(fiber))))
        return "dead fiber called";
    if (entry == Entry::SWITCH && fiber == rb_fiber_current())
        return std::nullopt;
    if (fiber == root_fiber)
        return "the fiber belongs to the system";
    // A task's first step would resume it, and fail.
    if (entry == Entry::ADOPT && marked(fiber, FiberMark::IN_TRANSFER))
        return "attempt to resume a transferring fiber";
    switch (host ? host->owner_of(fiber) : FiberOwner::NONE) {
    case FiberOwner::NONE: return std::nullopt;
    case FiberOwner::RUNNING_TASK:
        if (entry == Entry::SWITCH)
            return std::nullopt;
        break;
    case FiberOwner::TASK: break;
    }
    return "the fiber belongs to a task already";
}

// Each fiber gives the processor up to the one that resumed it, which does the same from its own switch, until the
// task's own fiber hands it back to the scheduler, which never resumes a killed task, or until an evaluation's fiber
// hands it back to its interpret(), which has Stopped for the native code there. A fiber that cannot be given up so,
// since it was transferred to, is aborted instead. One given up is dead to every program from then on: the frames
// that it would return to may be gone, so should anything wake it all the same, it gives the processor up again.
void give_up_fibers() {
    const VALUE fiber = rb_fiber_current();
    mark_given_up(fiber, Qtrue);
    if (host && host->on_task_fiber()) {
        try {
            Fiber::yield();
        } catch (...) {
        }
    } else {
        const auto away = [] { return rb_fiber_yield_kw(0, nullptr, RB_NO_KEYWORDS); };
        const Callback given_up(away);
        for (bool yielded = false;;) {
            int state = 0;
            running_calls->returning = true;
            rb_protect(given_up.function, given_up.argument, &state);
            rb_set_errinfo(Qnil);
            if (state != 0 && !yielded)
                break;
            yielded = true;
        }
        running_calls->returning = false;
    }
    mark_given_up(fiber, Qfalse);
    abort_interpreting();
}

Raw current_fiber() {
    return rb_fiber_current();
}

bool relays_pauses_from_here() {
    return relays_from_here();
}

void give_on_pause_of(Raw fiber) {
    give_on_pause(fiber, true);
}

bool relay_pause() {
    if (!hands_back(rb_fiber_current()))
        return false;
    return RTEST(protect([] { return relay_yield(Qnil); }));
}

bool in_place_of_task_fiber() {
    return host && (host->on_task_fiber() || rb_fiber_current() == running_calls->task_stand_in);
}

bool switching_fibers() {
    return running_calls->switching > 0;
}

} // namespace Tessarine

// An Enumerator's `next` runs its iteration on a fiber of its own, which it resumes and which yields each value, in C.
VALUE __wrap_rb_fiber_yield(int count, const VALUE* values) {
    if (Tessarine::running_calls->pinned(rb_fiber_current()))
        Tessarine::refuse_to_leave();
    return Tessarine::switch_fiber([&] { return __real_rb_fiber_yield(count, values); });
}

// An abort that ends the enumerator's fiber goes on in the code that asked for the next value, as from Fiber#resume.
VALUE __wrap_rb_fiber_resume(VALUE fiber, int count, const VALUE* values) {
    Tessarine::refuse_entry(fiber);
    return Tessarine::resume_relaying(fiber, [&] { return rb_fiber_resume_kw(fiber, count, values, RB_NO_KEYWORDS); });
}
