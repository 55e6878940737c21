// Lets AddressSanitizer keep all its checks in a process whose stacks Ruby switches behind its back.

#include <cstdint>

#include <sanitizer/asan_interface.h>

namespace {

// More than the C++ frames that any one exception crosses.
constexpr size_t DEEPEST_UNWIND = 256 * 1024;
// The distance from the thread's own stack at which a frame must be a fiber's.
constexpr uintptr_t THREAD_STACK = 64 << 20;

} // namespace

extern "C" {

extern void* __libc_stack_end;
void __real___asan_handle_no_return();

// Before a throw ASan clears the red zones of the frames that will be skipped, but it knows only the thread's stack.
void __wrap___asan_handle_no_return() {
    void* const frame = __builtin_frame_address(0);
    if (reinterpret_cast<uintptr_t>(__libc_stack_end) - reinterpret_cast<uintptr_t>(frame) < THREAD_STACK)
        __real___asan_handle_no_return();
    else
        __asan_unpoison_memory_region(frame, DEEPEST_UNWIND);
}

// Ruby handles stack overflows itself, and asks for impossible amounts of memory on a program's behalf.
const char* __asan_default_options() {
    return "allocator_may_return_null=1:use_sigaltstack=0:handle_abort=1:detect_stack_use_after_return=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// The interpreter is never shut down, and its heap pages are invisible to the leak checker.
const char* __lsan_default_suppressions() {
    return "leak:objspace_x\nleak:ruby_\nleak:^rb_\nleak:^onig\nleak:^Init_\nleak:calloc1\nleak:stack_chunk_alloc\n"
           "leak:Tessarine::Native::wrap\n";
}
}
