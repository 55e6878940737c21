#pragma once

#include <ruby.h>

// What the running fiber keeps under a name, as Thread#[] reads and writes it, set whatever a program did to the
// thread, a freeze included. Built against the interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// The value, or nil.
VALUE fiber_local(ID name);
// Nil takes the name out. Raises NoMemoryError, and nothing else, should memory run out.
void set_fiber_local(ID name, VALUE value);

#ifdef __cplusplus
}
#endif
