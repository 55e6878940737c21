/*
 * Evaluates Ruby source so that a raise becomes 0, never a jump through the C++ caller.
 */
#include "tests/unit/lib/ruby/rubys_own_fixture.h"

#include <ruby.h>

int evaluate_before_the_system(const char* source) {
    int failed = 0;
    rb_eval_string_protect(source, &failed);
    return !failed;
}
