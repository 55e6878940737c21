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

int interrupt_queue_empty(void) {
    const VALUE queue = GET_THREAD()->pending_interrupt_queue;
    return !queue || RARRAY_LEN(queue) == 0;
}

VALUE interrupt_queue_set_aside(int (*left)(VALUE interrupt)) {
    if (interrupt_queue_empty())
        return 0;
    const VALUE queue = GET_THREAD()->pending_interrupt_queue;
    // Within its room a push allocates nothing.
    const VALUE aside = rb_ary_tmp_new(RARRAY_LEN(queue));
    for (long at = 0; at < RARRAY_LEN(queue);)
        if (left(RARRAY_AREF(queue, at)))
            ++at;
        else
            rb_ary_push(aside, rb_ary_delete_at(queue, at));
    return RARRAY_LEN(aside) > 0 ? aside : 0;
}

// The array set aside becomes the thread's, as hidden as the one that the thread started with, so what is put back
// takes no memory, but for what others put there meanwhile, which follows it.
static void put_back_before_since(VALUE* kept, VALUE aside) {
    const VALUE since = *kept;
    *kept = aside;
    if (since)
        rb_ary_concat(aside, since);
}

void interrupt_queue_put_back(VALUE aside) {
    if (!aside)
        return;
    rb_thread_t* const thread = GET_THREAD();
    put_back_before_since(&thread->pending_interrupt_queue, aside);
    thread->pending_interrupt_queue_checked = 0;
    RUBY_VM_SET_INTERRUPT(GET_EC());
}

int interrupt_masks_none(void) {
    const VALUE masks = GET_THREAD()->pending_interrupt_mask_stack;
    return !masks || RARRAY_LEN(masks) == 0;
}

VALUE interrupt_masks_set_aside(void) {
    if (interrupt_masks_none())
        return 0;
    rb_thread_t* const thread = GET_THREAD();
    const VALUE masks = thread->pending_interrupt_mask_stack;
    thread->pending_interrupt_mask_stack = rb_ary_tmp_new(0);
    // What the masks held off is for the next task to look at.
    thread->pending_interrupt_queue_checked = 0;
    return masks;
}

void interrupt_masks_put_back(VALUE aside) {
    if (aside)
        put_back_before_since(&GET_THREAD()->pending_interrupt_mask_stack, aside);
}
