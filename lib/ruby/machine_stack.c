#include "lib/ruby/machine_stack.h"

#include "vm_core.h"

// Not inlined, so that its own frame lies below every frame of its callers.
__attribute__((noinline)) int machine_stack_holds(const void* address) {
    const rb_execution_context_t* running = rb_current_execution_context(false);
    const char* const here = __builtin_frame_address(0);
    return running && (const char*)address >= here && (const char*)address < (const char*)running->machine.stack_start;
}

const void* machine_stack_base(void) {
    const rb_execution_context_t* running = rb_current_execution_context(false);
    return running ? running->machine.stack_start : NULL;
}

enum { PAGE_BYTES = 4096 };

// Not inlined, so that the room asked for lies below every frame of its callers.
__attribute__((noinline)) static int room_below(size_t bytes, int take) {
    const char* const here = __builtin_frame_address(0);
    return machine_stack_room_between(here - bytes, here, take);
}

// How far below the code that an interrupt stops it clears: the frames of an alarm and of the preemption that it ends in
// take a few kilobytes.
enum { CLEARED_BYTES = 16 * 1024 };

// A check of calls that finds the pages below not there yet takes them while memory can spare them, as the collector
// does before it starts: a shallow stack that has not grown so far before, the compiler's or a small program's beside
// one that holds the rest of memory, is not too deep for want of pages that it can still be given. A collection, which
// gives memory back, takes what it will touch as the machine can spare it, whatever the floors of other programs that
// a check of calls leaves.
__attribute__((noinline)) int machine_stack_room(size_t bytes, int take) {
    return take ? machine_stack_room_to_go_on(bytes) : room_below(bytes, 0) || room_below(bytes, 1);
}

__attribute__((noinline)) int machine_stack_room_to_go_on(size_t bytes) {
    const char* const here = __builtin_frame_address(0);
    return machine_stack_room_between_to_go_on(here - bytes, here);
}

int __real_rb_threadptr_execute_interrupts(rb_thread_t* thread, int blocking_timing);

// This file is built without a red zone, so nothing below the stack pointer is in use; and the clearing itself writes
// nothing to the stack.
__attribute__((noinline)) void machine_stack_clear_below(void) {
    const rb_execution_context_t* running = rb_current_execution_context(false);
    if (!running || !running->machine.stack_start)
        return;
    char* top;
    __asm__ volatile("mov %%rsp, %0" : "=r"(top));
    const char* const end = (const char*)running->machine.stack_start - running->machine.stack_maxsize;
    if (top <= end || top > (char*)running->machine.stack_start)
        return;
    char* bottom = top - end > CLEARED_BYTES ? top - CLEARED_BYTES : (char*)end;
    // While memory is short, a page that is not there yet holds nothing to clear, and is not touched: a touch with no
    // page to give would end the code well below the stack pointer, where no stack's end is looked for.
    for (char* page = (char*)((uintptr_t)top & ~(uintptr_t)(PAGE_BYTES - 1)); page > bottom; page -= PAGE_BYTES) {
        if (!machine_stack_room_between(page - PAGE_BYTES, page, 0)) {
            bottom = page;
            break;
        }
    }
    if (bottom >= top)
        return;
    size_t words = (size_t)(top - bottom) / sizeof(VALUE);
    void* at = bottom;
    __asm__ volatile("rep stosq" : "+D"(at), "+c"(words) : "a"(0) : "memory");
}

// What is kept below the stack pointer as it gives the rest back: the frames of an interrupt and of a collection (which
// takes 64 KB), and the 32 KB that native code may take before its next check, with room to spare, so that a stack
// that works at about the same depth keeps its pages.
enum { KEPT_BELOW = 256 * 1024 };

__attribute__((noinline)) void machine_stack_give_back_below(void) {
    const rb_execution_context_t* running = rb_current_execution_context(false);
    if (!running || !running->machine.stack_start)
        return;
    const char* const here = __builtin_frame_address(0);
    const char* const end = (const char*)running->machine.stack_start - running->machine.stack_maxsize;
    if (here <= end + KEPT_BELOW || here > (const char*)running->machine.stack_start)
        return;
    machine_stack_give_back_between(end, here - KEPT_BELOW);
}

// Ruby answers the alarm, like every interrupt, in frames that it lays below the code that it interrupted, and a task
// that is preempted sits in them until its next turn. Not every word of a frame is written, and the collector reads them
// all: one left over from deeper work done there earlier, the address of an array that the program has since let go of
// say, would keep the array and all that it holds for as long as the program spins. So the stack below is cleared first,
// and those frames hold nothing older than the interrupt.
//
// Ruby answers no interrupt while it marks an exception as being raised, or its stack or memory as run out, which it
// does while it asks the exception for its backtrace, sets it and copies it, and while what comes of a memory error
// runs on its way out. Every one of those may call a program's own method, which would then spin beyond the reach of
// the alarm, and of every stop. So the alarm is answered there too, and the marks are as they were once it has been; a
// stop that it raises leaves the program's method, and the raise goes on with the stop in place of the exception.
//
// A stack that went deep and has come back gives back its pages below, so that what it touched there is not held for
// as long as its task lives.
int __wrap_rb_threadptr_execute_interrupts(rb_thread_t* thread, int blocking_timing) {
    machine_stack_clear_below();
    machine_stack_give_back_below();
    rb_execution_context_t* const running = thread->ec;
    const uint8_t raised = running->raised_flag;
    running->raised_flag = 0;
    const int answered = __real_rb_threadptr_execute_interrupts(thread, blocking_timing);
    running->raised_flag = raised;
    return answered;
}
