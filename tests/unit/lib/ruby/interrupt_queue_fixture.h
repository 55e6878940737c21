#pragma once

#include <stdint.h>

// What a test needs of the thread's queue of interrupts, which a program fills only for the moment between a raise
// and its delivery.
#ifdef __cplusplus
extern "C" {
#endif

void interrupt_queue_add(uintptr_t interrupt);
// Empties the queue, and answers what it held, in order.
uintptr_t interrupt_queue_take_all(void);

#ifdef __cplusplus
}
#endif
