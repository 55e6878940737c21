#pragma once

// The status of Ruby's one thread, which every task shares, reached where the interpreter keeps it. Built against the
// interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// The thread runs again: a task that was given up in the middle of a wait, and so never comes back to end it, leaves
// it marked asleep for every other task. Runs no Ruby code and allocates nothing.
void thread_status_running(void);

#ifdef __cplusplus
}
#endif
