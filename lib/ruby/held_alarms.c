/*
 * Masks trap interrupts on the running execution context around a protected call.
 */
#include "lib/ruby/held_alarms.h"

#include "vm_core.h"

VALUE with_alarm_held(VALUE (*body)(VALUE), VALUE argument) {
    rb_execution_context_t* const running = GET_EC();
    const rb_atomic_t outside = running->interrupt_mask;
    running->interrupt_mask |= TRAP_INTERRUPT_MASK;
    int state = 0;
    const VALUE result = rb_protect(body, argument, &state);
    /* Put back before the jump below, which never returns; a nested call keeps the outer mask. */
    running->interrupt_mask = outside;
    if (state != 0)
        rb_jump_tag(state);
    return result;
}
