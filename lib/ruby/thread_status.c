/*
 * Reads and mends thread fields that only vm_core.h declares.
 */
#include "lib/ruby/thread_status.h"

#include "vm_core.h"

void thread_status_running(void) {
    rb_thread_t* const thread = GET_THREAD();
    /* A thread marked killed keeps that status. */
    if (thread->status == THREAD_STOPPED || thread->status == THREAD_STOPPED_FOREVER)
        thread->status = THREAD_RUNNABLE;
}

int thread_initialized(VALUE thread) {
    return rb_thread_ptr(thread)->pending_interrupt_queue != 0;
}
