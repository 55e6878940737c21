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
// A throw finds its catch only on the fiber that made it, so these are the fibers of the open interpret() calls.
std::vector<VALUE> interpreting_fibers;
// Where code of a fiber that a program made is aborted, that fiber ends with this, and it is raised in the code that
// resumed it. Being an exception, it is an object; it is found only while it lives.
VALUE fatal_abort = Qnil;

VALUE tag_of_abort() {
    if (NIL_P(abort_tag)) {
        rb_gc_register_address(&abort_tag);
        rb_gc_register_address(&fatal_abort);
        abort_tag = rb_obj_hide(rb_obj_alloc(rb_cObject));
    }
    return abort_tag;
}

} // namespace

VALUE protect(Callback callback) {
    start();
    int state = 0;
    const VALUE result = rb_protect(callback.function, callback.argument, &state);
    if (state != 0)
        throw_failure(state);
    return result;
}

VALUE interpret(Callback callback) {
    start();
    const Interpreting interpreting(true);
    const auto run = [](VALUE, VALUE address, int, const VALUE*, VALUE) {
        const auto& inner = *reinterpret_cast<const Callback*>(address);
        return inner.function(inner.argument);
    };
    const VALUE tag = tag_of_abort();
    interpreting_fibers.push_back(protect([] { return rb_fiber_current(); }));
    const ScopeExit done([fiber = interpreting_fibers.back()] {
        interpreting_fibers.erase(std::ranges::find(interpreting_fibers | std::views::reverse, fiber).base() - 1);
    });
    VALUE result = Qnil;
    try {
        result = protect([&] { return rb_catch_obj(tag, run, reinterpret_cast<VALUE>(&callback)); });
    } catch (const RubyError& failure) {
        if (failure.exception().raw() == fatal_abort)
            throw Stopped();
        throw;
    }
    if (result == tag)
        throw Stopped();
    return result;
}

// Neither rescue nor catch stops a throw whose tag no code has, nor an exception raised as fatal; ensure clauses still
// run. Where the catch is out of reach, on a fiber that a program made, such an exception ends that fiber instead.
void abort_interpreting() {
    if (std::ranges::find(interpreting_fibers, rb_fiber_current()) != interpreting_fibers.end()) {
        const auto throw_abort = [] { return rb_throw_obj(abort_tag, abort_tag), Qnil; };
        const Callback thrown(throw_abort);
        int state = 0;
        rb_protect(thrown.function, thrown.argument, &state);
        if (state != RAISED)
            rb_jump_tag(state);
        // It found no catch: the fiber was a killed task's, whose frames went without unwinding, and its address is
        // another's now. What Ruby raised says what it threw, and is dropped without it.
        const VALUE uncaught = rb_errinfo();
        rb_set_errinfo(Qnil);
        for (const char* name : {"tag", "value"})
            rb_ivar_set(uncaught, rb_intern(name), Qnil);
    }
    fatal_abort = rb_exc_new_cstr(rb_eFatal, STOPPED.data());
    rb_exc_fatal(fatal_abort);
}

VALUE resume_carrying_aborts(VALUE fiber, int count, const VALUE* arguments, int keywords) {
    const auto resume = [&] { return rb_fiber_resume_kw(fiber, count, arguments, keywords); };
    const Callback callback(resume);
    int state = 0;
    const VALUE result = rb_protect(callback.function, callback.argument, &state);
    if (state == 0)
        return result;
    if (!NIL_P(fatal_abort) && rb_errinfo() == fatal_abort)
        abort_interpreting();
    rb_jump_tag(state);
}

std::string copy_string(VALUE string) {
    std::string copy(RSTRING_PTR(string), RSTRING_LEN(string));
    RB_GC_GUARD(string);
    return copy;
}

} // namespace Tessarine
