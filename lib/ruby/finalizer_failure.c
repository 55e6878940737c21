#include "lib/ruby/finalizer_failure.h"

#include "vm_core.h"

void tell_finalizer_failure(VALUE finalizer, VALUE error) {
    if (NIL_P(ruby_verbose))
        return;
    rb_warn("Exception in finalizer %+" PRIsVALUE, finalizer);
    rb_ec_error_print(GET_EC(), error);
}
