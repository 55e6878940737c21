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
// Whether the queue holds nothing: asked first, since a task gives the processor up at every switch.
int interrupt_queue_empty(void);
// Takes every interrupt that `left` answers false for out of the queue, and answers them in their order, or 0 where
// there were none. It allocates the array that it answers before it takes any out, so what runs out of memory raises
// with the queue as it was; `left` may neither allocate nor run Ruby code.
VALUE interrupt_queue_set_aside(int (*left)(VALUE interrupt));
// Puts what interrupt_queue_set_aside() answered back in the queue, before what was queued since, and has them looked
// at by the next check for interrupts.
void interrupt_queue_put_back(VALUE aside);

// The masks that Ruby's own code puts on the thread's interrupts while it runs, as Kernel#p does around its write, are
// the running task's. Whether there are none; and then the masks taken all off the thread, or 0 where there were none.
// The thread has an empty array of masks after them, which is allocated before any is taken off, so what runs out of
// memory raises with the masks as they were.
int interrupt_masks_none(void);
VALUE interrupt_masks_set_aside(void);
// Puts what interrupt_masks_set_aside() answered back on the thread, under what was put on since.
void interrupt_masks_put_back(VALUE aside);

#ifdef __cplusplus
}
#endif
