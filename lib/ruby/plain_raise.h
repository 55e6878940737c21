#pragma once

#include <ruby.h>

// An exception made and raised as Ruby makes and raises its own, but calling no method on the way: neither the class's
// `initialize` nor the exception's `backtrace`, `set_backtrace` or `to_s`, nor `$stderr.write` under `$DEBUG`, which a
// program may have defined to spin or raise. The system raises its stops so, where no alarm is answered. Built against
// the interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// An instance of `class` with this message, as `class.new(message)` would make it (an Interrupt with the signal's
// number too), without calling `new` or `initialize`. Raises NoMemoryError, and nothing else, should memory run out.
VALUE plain_exception(VALUE class_of_it, const char* message, long length);
// Raises it with the backtrace of the code that runs now, unless it has one, and `$!` as its cause; as fatal, which no
// rescue clause stops, when `fatal` is set.
NORETURN(void plain_raise(VALUE exception, int fatal));
// Where the code that runs now is, as Ruby names it in a message: the file, or NULL, and the line.
const char* plain_source_location(int* line);

#ifdef __cplusplus
}
#endif
