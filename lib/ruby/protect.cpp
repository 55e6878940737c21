#include "lib/ruby/protect.h"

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

VALUE abort_tag() {
    return rb_id2sym(rb_intern("tessarine abort"));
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
    const VALUE result = protect([&] { return rb_catch_obj(abort_tag(), run, reinterpret_cast<VALUE>(&callback)); });
    if (result == abort_tag())
        throw Stopped();
    return result;
}

void abort_interpreting() {
    rb_throw_obj(abort_tag(), abort_tag());
}

std::string copy_string(VALUE string) {
    std::string copy(RSTRING_PTR(string), RSTRING_LEN(string));
    RB_GC_GUARD(string);
    return copy;
}

} // namespace Tessarine
