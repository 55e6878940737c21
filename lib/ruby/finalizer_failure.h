#pragma once

#include <ruby.h>

// What Ruby tells of a finalizer that raised. Built against the interpreter's own internal headers, like the queue of
// interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// Unless `$VERBOSE` is nil, warns "Exception in finalizer" with the finalizer's inspect, placed in the program's file
// (none if null) as Ruby places it where no line of the program runs, and writes the error with its backtrace, as Ruby
// writes an uncaught one: both on `$stderr`, that of the program that the code running now runs for.
void tell_finalizer_failure(VALUE finalizer, VALUE error, const char* file);

#ifdef __cplusplus
}
#endif
