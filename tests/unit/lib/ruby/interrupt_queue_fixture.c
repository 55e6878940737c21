#include "tests/unit/lib/ruby/interrupt_queue_fixture.h"

#include "vm_core.h"

// As the interpreter queues an abort that ends a fiber: in the thread's queue, without asking for it to be delivered.
void interrupt_queue_add(uintptr_t interrupt) {
    rb_threadptr_pending_interrupt_enque(GET_THREAD(), (VALUE)interrupt);
}

uintptr_t interrupt_queue_take_all(void) {
    const VALUE queue = GET_THREAD()->pending_interrupt_queue;
    const VALUE taken = rb_ary_dup(queue);
    rb_ary_clear(queue);
    return taken;
}
