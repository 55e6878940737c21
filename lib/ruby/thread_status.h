#pragma once

#include <ruby.h>

// The status of Ruby's one thread, which every task shares, reached where the interpreter keeps it. Built against the
// interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// The thread runs again: a task that was given up in the middle of a wait, and so never comes back to end it, leaves
// it marked asleep for every other task. Runs no Ruby code and allocates nothing.
void thread_status_running(void);
// Whether the Thread has been initialized, as its interrupts are queued once it is: a subclass's `initialize` may not
// have called super.
int thread_initialized(VALUE thread);

#ifdef __cplusplus
}
#endif
