#include "lib/ruby/machine_stack.h"

#include "vm_core.h"

// Not inlined, so that its own frame lies below every frame of its callers.
__attribute__((noinline)) int machine_stack_holds(const void* address) {
    const rb_execution_context_t* running = rb_current_execution_context(false);
    const char* const here = __builtin_frame_address(0);
    return running && (const char*)address >= here && (const char*)address < (const char*)running->machine.stack_start;
}
