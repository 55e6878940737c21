#include "lib/ruby/plain_raise.h"

#include <signal.h>

#include "eval_intern.h"
#include "id.h"
#include "internal/eval.h"
#include "internal/vm.h"
#include "vm_core.h"

VALUE plain_exception(VALUE class_of_it, const char* message, long length) {
    const VALUE exception = rb_obj_alloc(class_of_it);
    rb_ivar_set(exception, rb_intern("mesg"), rb_utf8_str_new(message, length));
    if (rb_class_inherited_p(class_of_it, rb_eInterrupt) == Qtrue)
        rb_ivar_set(exception, id_signo, INT2FIX(SIGINT));
    return exception;
}

// What rb_longjmp() does, less what it asks of the exception's methods: the backtrace is the interpreter's own object,
// as Ruby keeps it when no method of the program's gives another, unless the exception has been raised before.
void plain_raise(VALUE exception, int fatal) {
    rb_execution_context_t* ec = GET_EC();
    const VALUE cause = rb_gv_get("$!");
    if (rb_obj_is_kind_of(cause, rb_eException) && cause != exception)
        rb_ivar_set(exception, rb_intern("cause"), cause);
    if (NIL_P(rb_attr_get(exception, idBt))) {
        const VALUE backtrace = rb_ec_backtrace_object(ec);
        rb_ivar_set(exception, idBt_locations, backtrace);
        rb_ivar_set(exception, idBt, backtrace);
    }
    ec->errinfo = exception;
    rb_ec_raised_clear(ec);
    EC_JUMP_TAG(ec, fatal ? TAG_FATAL : TAG_RAISE);
}

const char* plain_source_location(int* line) {
    return rb_source_location_cstr(line);
}
