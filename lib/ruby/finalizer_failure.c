/*
 * Warns of a finalizer's exception, then prints the error itself.
 */
#include "lib/ruby/finalizer_failure.h"

#include "vm_core.h"

void tell_finalizer_failure(VALUE finalizer, VALUE error, const char* file) {
    /* The error print below does not heed `$VERBOSE` itself, so this return silences both. */
    if (NIL_P(ruby_verbose))
        return;
    if (file)
        rb_compile_warn(file, 0, "Exception in finalizer %+" PRIsVALUE, finalizer);
    else
        rb_warn("Exception in finalizer %+" PRIsVALUE, finalizer);
    rb_ec_error_print(GET_EC(), error);
}
