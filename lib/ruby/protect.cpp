#include "lib/ruby/protect.h"

#include <algorithm>
#include <ranges>
#include <vector>

#include "lib/base/scope_exit.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

// What rb_protect() answers for a raise. Any other state is a `throw`, `break` or `return` that has nowhere to land.
constexpr int RAISED = 6;

// Asking for the message runs Ruby code, which may fail in its turn.
std::string message_of(VALUE exception) {
    const auto ask = [&] { return rb_obj_as_string(rb_funcallv(exception, rb_intern("message"), 0, nullptr)); };
    const Callback callback(ask);
    int state = 0;
    const VALUE message = rb_protect(callback.function, callback.argument, &state);
    if (state == 0)
        return copy_string(message);
    rb_set_errinfo(Qnil);
    return rb_obj_is_kind_of(exception, rb_eNoMemError) ? "failed to allocate memory" : "";
}

[[noreturn]] void throw_failure(int state) {
    const VALUE exception = state == RAISED ? rb_errinfo() : Qnil;
    rb_set_errinfo(Qnil);
    if (NIL_P(exception))
        throw Error("LocalJumpError", "jump out of a call from the system");
    std::string message = message_of(exception);
    throw RubyError(Value(exception), rb_obj_classname(exception), std::move(message));
}

// What an abort throws: no Symbol, and no object that ObjectSpace shows, so that no program can name it, find it or
// catch it.
VALUE abort_tag = Qnil;
// Ruby's own Thread.handle_interrupt, and what lets every interrupt through at once.
VALUE handle_interrupt = Qnil, immediately = Qnil;

// A fiber that the abort ended leaves what ended it queued for the thread too, which every task shares: raised where
// Ruby next looks for interrupts, it would end another program. So it is taken out in the task that it was meant for,
// though the program may have put off its interrupts.
void drop_queued_abort() {
    const auto take = [] {
        const auto check = [](VALUE, VALUE, int, const VALUE*, VALUE) { return rb_thread_check_ints(), Qnil; };
        return rb_method_call_with_block(1, &immediately, handle_interrupt, rb_proc_new(check, Qnil));
    };
    const Callback taken(take);
    int state = 0;
    rb_protect(taken.function, taken.argument, &state);
    rb_set_errinfo(Qnil);
}

} // namespace

VALUE protect(Callback callback) {
    start();
    int state = 0;
    const VALUE result = rb_protect(callback.function, callback.argument, &state);
    if (state == 0)
        return result;
    // Whatever comes out of the code on the abort's way, the abort goes on.
    if (running_calls->aborting) {
        rb_set_errinfo(Qnil);
        throw Stopped();
    }
    throw_failure(state);
}

VALUE interpret(Callback callback) {
    start();
    const Interpreting interpreting(true);
    const auto run = [](VALUE, VALUE address, int, const VALUE*, VALUE) {
        const auto& inner = *reinterpret_cast<const Callback*>(address);
        return inner.function(inner.argument);
    };
    const VALUE fiber = protect([] { return rb_fiber_current(); });
    running_calls->interpreting.push_back(fiber);
    const ScopeExit done([fiber] { running_calls->leave_interpreting(fiber); });
    VALUE result = Qnil;
    try {
        result = protect([&] { return rb_catch_obj(abort_tag, run, reinterpret_cast<VALUE>(&callback)); });
    } catch (const Error&) {
        if (std::exchange(running_calls->aborting, false))
            throw Stopped();
        throw;
    }
    if (result != abort_tag)
        return result;
    running_calls->aborting = false;
    throw Stopped();
}

void prepare_aborts(VALUE ruby_handle_interrupt) {
    for (VALUE* kept : {&abort_tag, &handle_interrupt, &immediately})
        rb_gc_register_address(kept);
    abort_tag = rb_obj_hide(rb_obj_alloc(rb_cObject));
    handle_interrupt = ruby_handle_interrupt;
    immediately = rb_obj_hide(rb_hash_new());
    rb_hash_aset(immediately, rb_cObject, ID2SYM(rb_intern("immediate")));
}

// Neither rescue nor catch stops a throw whose tag no code has, nor an exception raised as fatal; ensure clauses still
// run. Where the catch is out of reach, on a fiber that a program made, such an exception ends that fiber instead.
// Until the abort has left the innermost interpret() of the task, every way back into its code carries it on.
void abort_interpreting() {
    running_calls->aborting = true;
    if (std::ranges::find(running_calls->interpreting, rb_fiber_current()) != running_calls->interpreting.end())
        rb_throw_obj(abort_tag, abort_tag);
    rb_exc_fatal(rb_exc_new_cstr(rb_eFatal, STOPPED.data()));
}

VALUE switch_carrying_aborts(Callback away) {
    int state = 0;
    const VALUE result = rb_protect(away.function, away.argument, &state);
    if (running_calls->leaving)
        leave_task();
    if (state == 0 && !running_calls->aborting)
        return result;
    if (running_calls->aborting) {
        drop_queued_abort();
        abort_interpreting();
    }
    rb_jump_tag(state);
}

std::string copy_string(VALUE string) {
    std::string copy(RSTRING_PTR(string), RSTRING_LEN(string));
    RB_GC_GUARD(string);
    return copy;
}

} // namespace Tessarine
