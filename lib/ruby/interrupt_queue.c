#include "lib/ruby/interrupt_queue.h"

#include "vm_core.h"

// The array is the thread's own and hidden from Ruby code, so nothing shares or freezes it, and taking an entry out
// moves the ones behind it down, as Ruby's own delivery of an interrupt does.
void interrupt_queue_drop(int (*dropped)(VALUE interrupt)) {
    const VALUE queue = GET_THREAD()->pending_interrupt_queue;
    if (!queue)
        return;
    for (long at = 0; at < RARRAY_LEN(queue);)
        if (dropped(RARRAY_AREF(queue, at)))
            rb_ary_delete_at(queue, at);
        else
            ++at;
}
