#include "lib/ruby/alarm.h"

#include <csignal>
#include <new>
#include <string_view>
#include <utility>

#include <ruby/encoding.h>

#include "lib/ruby/fiber_switches.h"
#include "lib/ruby/host.h"
#include "lib/ruby/interpreting.h"
#include "lib/ruby/originals.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_calls.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/unseen.h"

namespace Tessarine {
namespace {

// Set where the task, going on from the pause that the alarm made, was told that the pages its stack needs there are
// not to be had (Fiber::yield).
bool no_stack_to_go_on = false;

// In a rescue clause of NoMemoryError, or an ensure clause that one passes: the code has been told of the shortage, and
// a second error would leave the very clause that handles the first. There, as anywhere, an allocation that fails
// raises.
bool handling_memory_error() {
    return RTEST(rb_obj_is_kind_of(rb_gv_get("$!"), rb_eNoMemError));
}

Verdict ask_host() noexcept {
    try {
        return host && Interpreting::now() && !running_calls->returning ? host->alarm() : Verdict::CONTINUE;
    } catch (const std::bad_alloc&) {
        return Verdict::OUT_OF_MEMORY;
    } catch (const Error& error) {
        no_stack_to_go_on = error.class_name() == "NoMemoryError";
        return Verdict::INTERRUPT;
    }
}

// The kernel's tick only marks the alarm as pending; Ruby runs this at the next safe point of the code, with the alarm
// masked: so nothing here runs a program's code, which would be out of the reach of every Ctrl+C.
VALUE stop_trap(VALUE, VALUE, int, const VALUE*, VALUE) {
    switch (ask_host()) {
    case Verdict::CONTINUE: break;
    case Verdict::INTERRUPT:
        // Even in a clause that handles NoMemoryError: the native code paused here has no stack to go on with.
        if (std::exchange(no_stack_to_go_on, false))
            rb_memerror();
        raise_stopped();
    case Verdict::ABORT: abort_interpreting();
    case Verdict::GIVE_UP_TASK: give_up(Stops::Exit::GIVE_UP_TASK);
    case Verdict::GIVE_UP_CALL: give_up(Stops::Exit::GIVE_UP_CALL);
    // The interpreter's own error, which needs no memory.
    case Verdict::OUT_OF_MEMORY:
        if (!handling_memory_error())
            rb_memerror();
        break;
    }
    return Qnil;
}

VALUE answer_alarm(VALUE signal) {
    return stop_trap(Qnil, Qnil, 1, &signal, Qnil);
}

VALUE handle_alarm(VALUE, VALUE signal) {
    return answer_alarm(signal);
}

// Ruby's own trap, which no program can name: no method holds it, and ObjectSpace does not show it.
VALUE ruby_trap = Qnil;

// The alarm is the scheduler's: a program that took it would never again be preempted or stopped. So every way to
// Ruby's trap goes through this one, which reads the signal once and hands Ruby's trap a plain copy of what it read,
// so that an object whose to_str changes its answer cannot name one signal here and another there. The copy keeps
// the name's encoding, which Ruby's message of an unknown signal takes.
VALUE trap(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    VALUE read[2] = {arguments[0], count > 1 ? arguments[1] : Qnil};
    VALUE& signal = read[0];
    if (RB_FIXNUM_P(signal)) {
        if (RB_FIX2INT(signal) == SIGALRM)
            rb_raise(rb_eArgError, "can't trap reserved signal: SIGALRM");
    } else {
        const VALUE text = RB_SYMBOL_P(signal) ? rb_sym2str(signal) : rb_check_string_type(signal);
        if (NIL_P(text))
            rb_raise(rb_eArgError, "bad signal type %s", rb_obj_classname(signal));
        signal = rb_enc_str_new(RSTRING_PTR(text), RSTRING_LEN(text), rb_enc_get(text));
        if (const std::string_view name(RSTRING_PTR(signal), RSTRING_LEN(signal)); name == "ALRM" || name == "SIGALRM")
            rb_raise(rb_eArgError, "can't trap reserved signal: SIGALRM");
    }
    return rb_method_call_with_block(count, read, ruby_trap, rb_block_given_p() ? rb_block_proc() : Qnil);
}

} // namespace

// Ruby calls the alarm's handler as it is, with no frame of a method (signal.c).
extern "C" VALUE (*ruby_alarm_handler)(VALUE signum);

// Ruby calls a trap's handler by its `call`: a Proc's would be Proc#call, which a program may redefine. So the handler
// is an object of a frozen class of the system's, which defines `call` itself, and neither is shown by ObjectSpace.
void trap_the_alarm() {
    const VALUE handler_class = rb_class_new(rb_cObject);
    rb_gc_register_mark_object(handler_class);
    rb_define_method(handler_class, "call", handle_alarm, 1);
    rb_obj_freeze(handler_class);
    const VALUE handler = rb_obj_alloc(handler_class);
    rb_obj_freeze(handler);
    Unseen::hide(handler_class);
    Unseen::hide(handler);
    rb_funcall(rb_mKernel, rb_intern("trap"), 2, rb_str_new_cstr("ALRM"), handler);
    // Code as deep as the interpreter's stack allows has no room there for the frame of the handler's `call`: the
    // alarm would be spent on telling it so, and the code never preempted nor stopped.
    ruby_alarm_handler = answer_alarm;
}

void ring_alarm() {
    std::raise(SIGALRM);
}

// Once the scheduler's trap is set, Kernel's trap, Signal's and their private copies become the one above.
void keep_the_alarm() {
    rb_gc_register_address(&ruby_trap);
    ruby_trap = hidden_original(rb_path2class("Signal"), "trap");
    rb_define_global_function("trap", trap, -1);
    rb_define_module_function(rb_path2class("Signal"), "trap", trap, -1);
}

} // namespace Tessarine
