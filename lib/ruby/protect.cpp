#include "lib/ruby/protect.h"

#include <algorithm>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/scope_exit.h"
#include "lib/platform/hw.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/interrupt_queue.h"
#include "lib/ruby/kept_methods.h"
#include "lib/ruby/plain_raise.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

// Exception's own message and to_s, as the interpreter started.
KeptMethod exception_message = nullptr, exception_to_s = nullptr;

} // namespace

namespace {

// Whether the exception's class has the method of its own, rather than from Exception, whatever a program made of
// Exception itself or of what it comes from.
bool own_method(VALUE of, const char* name) {
    const VALUE owner = method_owner(of, rb_intern(name));
    if (owner == rb_eException || NIL_P(owner))
        return false;
    return !RTEST(RB_TYPE_P(owner, T_MODULE) ? rb_mod_include_p(rb_eException, owner)
                                             : rb_class_inherited_p(rb_eException, owner));
}

} // namespace

VALUE message_as_defined(VALUE exception) {
    const VALUE of = rb_obj_class(exception);
    if (own_method(of, "message"))
        return rb_funcallv(exception, rb_intern("message"), 0, nullptr);
    return call_kept(exception, own_method(of, "to_s") ? exception_message : exception_to_s, 0, nullptr);
}

namespace {

// What rb_protect() answers for a raise. Any other state is a `throw`, `break` or `return` that has nowhere to land.
constexpr int RAISED = 6;

// Asking for the message runs Ruby code, which may fail in its turn.
std::string message_of(VALUE exception) {
    const auto ask = [&] { return rb_obj_as_string(message_as_defined(exception)); };
    const Callback callback(ask);
    int state = 0;
    const VALUE message = rb_protect(callback.function, callback.argument, &state);
    if (state == 0)
        return copy_string(message);
    rb_set_errinfo(Qnil);
    return rb_obj_is_kind_of(exception, rb_eNoMemError) ? "failed to allocate memory" : "";
}

[[noreturn]] void throw_failure(int state, VALUE exception) {
    if (state != RAISED || NIL_P(exception))
        throw Error("LocalJumpError", "jump out of a call from the system");
    std::string message = message_of(exception);
    throw RubyError(Value(exception), rb_obj_classname(exception), std::move(message));
}

[[noreturn]] void throw_failure(int state) {
    const VALUE exception = rb_errinfo();
    rb_set_errinfo(Qnil);
    throw_failure(state, exception);
}

// What an abort throws: no Symbol, and no object that ObjectSpace shows, so that no program can name it, find it or
// catch it.
VALUE abort_tag = Qnil;
// The name of an exception's message, had once, since making a name may allocate.
ID message_name = 0;
// The hidden mark of an exception that the system tells itself, which Ruby's printer leaves alone at a program's end
// (scripts/ruby-patches/): no program's $stderr or method runs for it there.
ID told_name = 0;

// It asks nothing that allocates or runs Ruby code, for the queue of interrupts.
int is_abort(VALUE exception) {
    if (!rb_obj_is_kind_of(exception, rb_eFatal))
        return false;
    const VALUE message = rb_attr_get(exception, message_name);
    return RB_TYPE_P(message, T_STRING) &&
           std::string_view(RSTRING_PTR(message), static_cast<size_t>(RSTRING_LEN(message))) == STOPPED;
}

} // namespace

// A fiber that the abort ended leaves what ended it queued for the thread too, which every task shares: raised where
// Ruby next looks for interrupts, it would end another program. So it is taken out in the task that it was meant for,
// though the program may have put off its interrupts; what others queued stays, in its order. It is taken out where
// the interpreter keeps the queue rather than through Ruby's own delivery, which runs the alarm's trap and allocates:
// so no alarm is answered meanwhile, and no memory that runs out leaves an abort queued or jumps out of here.
void drop_queued_aborts() noexcept {
    if (message_name != 0)
        interrupt_queue_drop(is_abort);
}

Raw set_aside_queued_interrupts() noexcept {
    if (message_name == 0 || interrupt_queue_empty())
        return 0;
    const auto set_aside = [](VALUE) { return interrupt_queue_set_aside(is_abort); };
    int state = 0;
    const VALUE aside = rb_protect(set_aside, Qnil, &state);
    if (state == 0)
        return aside;
    rb_set_errinfo(Qnil);
    return 0;
}

void put_back_queued_interrupts(Raw aside) noexcept {
    const auto put_back = [](VALUE aside) { return interrupt_queue_put_back(aside), Qnil; };
    int state = 0;
    rb_protect(put_back, aside, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
}

Raw set_aside_interrupt_masks() noexcept {
    if (message_name == 0 || interrupt_masks_none())
        return 0;
    int state = 0;
    const VALUE aside = rb_protect([](VALUE) { return interrupt_masks_set_aside(); }, Qnil, &state);
    if (state == 0)
        return aside;
    rb_set_errinfo(Qnil);
    return 0;
}

void put_back_interrupt_masks(Raw aside) noexcept {
    if (!aside)
        return;
    const auto put_back = [](VALUE aside) { return interrupt_masks_put_back(aside), Qnil; };
    int state = 0;
    rb_protect(put_back, aside, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
}

VALUE protect(Callback callback) {
    start();
    int state = 0;
    const VALUE result = rb_protect(callback.function, callback.argument, &state);
    if (state == 0)
        return result;
    // Whatever comes out of the code on the way of an abort or a giving up, they go on.
    if (running_calls->stops.exit() != Stops::Exit::NONE) {
        rb_set_errinfo(Qnil);
        throw Stopped();
    }
    throw_failure(state);
}

namespace {

// An evaluation of Ruby code, and how it came out of the catch for the abort.
struct Evaluation {
    const Callback* callback;
    VALUE result = Qnil;
    int state = 0;
    VALUE failure = Qnil;
    bool done = false;
};

void evaluate(Evaluation& evaluation) {
    const auto run = [](VALUE, VALUE address, int, const VALUE*, VALUE) {
        const auto& inner = *reinterpret_cast<const Callback*>(address);
        return inner.function(inner.argument);
    };
    const auto catching = [&] { return rb_catch_obj(abort_tag, run, reinterpret_cast<VALUE>(evaluation.callback)); };
    const Callback caught(catching);
    evaluation.result = rb_protect(caught.function, caught.argument, &evaluation.state);
    if (evaluation.state != 0) {
        evaluation.failure = rb_errinfo();
        rb_set_errinfo(Qnil);
    }
    evaluation.done = true;
}

VALUE outcome(const Evaluation& evaluation) {
    if (evaluation.state == 0 && evaluation.result != abort_tag)
        return evaluation.result;
    // Whatever comes out of the code on the abort's way, the abort goes on.
    if (running_calls->stops.land_abort() || evaluation.state == 0)
        throw Stopped();
    throw_failure(evaluation.state, evaluation.failure);
}

// Where the task can be given up whole, the code is evaluated on the task's own fiber.
VALUE evaluate_here(const Callback& callback) {
    const VALUE fiber = protect([] { return rb_fiber_current(); });
    running_calls->interpreting.push_back(fiber);
    const ScopeExit done([fiber] { running_calls->forget_evaluation(fiber); });
    Evaluation evaluation{&callback};
    evaluate(evaluation);
    return outcome(evaluation);
}

// Elsewhere native code waits for it to end, and must end whole: so the code is evaluated on a fiber of its own, which
// may not be left but can be given up, its ensure clauses unrun, while the native code goes on from Stopped.
VALUE evaluate_aside(const Callback& callback) {
    Evaluation evaluation{&callback};
    const auto body = [](VALUE, VALUE address, int, const VALUE*, VALUE) {
        forget_frames_given_up();
        evaluate(*reinterpret_cast<Evaluation*>(address));
        running_calls->returning = true;
        return Qnil;
    };
    VALUE fiber = protect([&] { return rb_fiber_new(body, reinterpret_cast<VALUE>(&evaluation)); });
    auto& calls = *running_calls;
    const size_t pins = calls.pins.size(), outer = calls.interpreting.size();
    const int depth = calls.depth;
    const Raw stand_in = calls.task_stand_in;
    const bool for_task = in_place_of_task_fiber();
    const size_t relaying = calls.relaying_aside.size();
    const ScopeExit done([&] {
        calls.relaying_aside.resize(std::min(relaying, calls.relaying_aside.size()));
        calls.task_stand_in = stand_in;
        calls.returning = false;
        // What the frames given up on the fiber held and counted goes with them.
        calls.pins.erase(calls.pins.begin() + static_cast<ptrdiff_t>(std::min(pins, calls.pins.size())),
                         calls.pins.end());
        calls.interpreting.erase(calls.interpreting.begin() +
                                     static_cast<ptrdiff_t>(std::min(outer, calls.interpreting.size())),
                                 calls.interpreting.end());
        calls.depth = depth;
    });
    if (!calls.pin(fiber))
        throw std::bad_alloc();
    calls.interpreting.push_back(fiber);
    if (for_task)
        calls.task_stand_in = fiber;
    // Elsewhere, in a fiber that the task's code resumed, say, the fiber that waits here gives the pause on.
    bool relays = !for_task && relays_pauses_from_here();
    if (relays)
        try {
            calls.relaying_aside.push_back(fiber);
        } catch (const std::bad_alloc&) {
            relays = false;
        }
    const auto resume = [&] { protect([&] { return rb_fiber_resume_kw(fiber, 0, nullptr, RB_NO_KEYWORDS); }); };
    resume();
    // Preempted, or pausing: the fiber that it stands in for has its turn to yield.
    while (!evaluation.done && std::exchange(calls.relayed_by, RAW_NIL) == fiber) {
        if (relays) {
            give_on_pause_of(fiber);
            resume();
            continue;
        }
        calls.task_stand_in = stand_in;
        Fiber::yield();
        calls.task_stand_in = fiber;
        Fiber::hand_on(fiber);
    }
    calls.returning = false;
    RB_GC_GUARD(fiber);
    // The native code that ran the outermost evaluation of a call that has been given up is where the giving up ends.
    if (outer == 0)
        calls.stops.end_giving_up_call();
    if (evaluation.done)
        return outcome(evaluation);
    throw Stopped();
}

} // namespace

VALUE interpret(Callback callback) {
    start();
    if (running_calls->stops.giving_up())
        throw Stopped();
    const Interpreting interpreting(true);
    return evaluated_in_place() ? evaluate_here(callback) : evaluate_aside(callback);
}

void prepare_aborts() {
    rb_gc_register_address(&abort_tag);
    abort_tag = rb_obj_hide(rb_obj_alloc(rb_cObject));
    message_name = rb_intern("mesg");
    told_name = rb_intern("told");
    exception_message = kept_method(rb_eException, "message");
    exception_to_s = kept_method(rb_eException, "to_s");
}

// Neither rescue nor catch stops a throw whose tag no code has, nor an exception raised as fatal; ensure clauses still
// run. Where the catch is out of reach, on a fiber that a program made, such an exception ends that fiber instead.
// Until the abort has left the innermost interpret() of the task, every way back into its code carries it on.
void raise_stopped() {
    const std::string_view why = running_calls->stops.why();
    const VALUE stopped = plain_exception(rb_eInterrupt, why.data(), static_cast<long>(why.size()));
    // The Terminal tells the stop: what the program's end writes of it could spin where the stop has been spent.
    rb_ivar_set(stopped, told_name, Qtrue);
    if (RTEST(ruby_debug)) {
        int line = 0;
        const char* file = plain_source_location(&line);
        const std::string said = "Exception `Interrupt' at " + std::string(file ? file : "") + ":" +
                                 std::to_string(line) + " - " + std::string(why) + "\n";
        HW::hw_print(said.data(), said.size());
    }
    plain_raise(stopped, false);
}

void abort_interpreting() {
    running_calls->stops.abort();
    if (std::ranges::find(running_calls->interpreting, rb_fiber_current()) != running_calls->interpreting.end())
        rb_throw_obj(abort_tag, abort_tag);
    plain_raise(plain_exception(rb_eFatal, STOPPED.data(), static_cast<long>(STOPPED.size())), true);
}

VALUE switch_carrying_aborts(Callback away) {
    int state = 0;
    const VALUE result = rb_protect(away.function, away.argument, &state);
    running_calls->returning = false;
    if (running_calls->stops.giving_up())
        give_up_fibers();
    // A fiber that handed the processor back only to relay its pause is resumed again, its abort under way there.
    if (state == 0 && (!running_calls->stops.aborting() || running_calls->relayed_by != RAW_NIL))
        return result;
    if (running_calls->stops.aborting()) {
        drop_queued_aborts();
        abort_interpreting();
    }
    rb_jump_tag(state);
}

std::string copy_string(VALUE string) {
    std::string copy(RSTRING_PTR(string), RSTRING_LEN(string));
    RB_GC_GUARD(string);
    return copy;
}

bool evaluated_in_place() {
    return !host || (running_calls->pins.empty() && host->in_interpreted_task());
}

} // namespace Tessarine
