#pragma once

#include <ruby.h>

// The queue of interrupts that Ruby keeps for its one thread, and so for every task, reached where the interpreter
// keeps it. It is built against the interpreter's own internal headers: should a new version of the interpreter keep
// the queue otherwise, the build fails rather than the machine.
#ifdef __cplusplus
extern "C" {
#endif

// Takes every interrupt that `dropped` answers true for out of the queue, and keeps the others in their order. Runs no
// Ruby code and allocates nothing, so it raises nothing; `dropped` may do neither.
void interrupt_queue_drop(int (*dropped)(VALUE interrupt));

#ifdef __cplusplus
}
#endif
