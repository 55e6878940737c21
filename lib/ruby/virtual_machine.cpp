#include "lib/ruby/virtual_machine.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <malloc.h>
#include <ruby.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include "lib/base/numbers.h"
#include "lib/platform/hw.h"
#include "lib/ruby/machine_stack.h"
#include "lib/ruby/memory_reserve.h"

extern "C" {

// Ruby gives back the stack of a finished fiber with this call, which glibc ignores. Its pages go for good: the kernel
// keeps the word of the C library's heap for what that may hand out again.
int posix_madvise(void* stack, size_t length, int) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(stack, length);
    return madvise(stack, length, MADV_FREE);
}

int machine_stack_room_between(const void* low, const void* high, int take) {
    return HW::hw_stack_room(reinterpret_cast<Address>(low), reinterpret_cast<Address>(high), take);
}

void machine_stack_give_back_between(const void* low, const void* high) {
    HW::hw_give_back_stack(reinterpret_cast<Address>(low), reinterpret_cast<Address>(high));
}

int machine_stack_room_between_to_go_on(const void* low, const void* high) {
    return HW::hw_stack_room_to_go_on(reinterpret_cast<Address>(low), reinterpret_cast<Address>(high));
}

extern int (*ruby_machine_stack_room)(size_t bytes, int take);
extern size_t (*ruby_stack_bytes_touched)(void);
extern void (*ruby_reserve_spared)(int spared);
extern void* (*ruby_mark_stack_chunk_alloc)(size_t bytes);

size_t stack_bytes_touched() {
    return HW::hw_stack_bytes_touched();
}
}

namespace Tessarine {
namespace {

// One size serves every fiber, since untouched pages cost nothing.
constexpr int64_t MACHINE_STACK_BYTES = 4 * MIB, VM_STACK_BYTES = 1 * MIB;

} // namespace

void start_virtual_machine() {
    static bool started = false;
    if (std::exchange(started, true))
        return;
    // Otherwise malloc goes around a refused mapping, and never hands large blocks back.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MemoryReserve::MAPPED_FROM));
    setenv("RUBY_FIBER_MACHINE_STACK_SIZE", std::to_string(MACHINE_STACK_BYTES).c_str(), 1);
    setenv("RUBY_FIBER_VM_STACK_SIZE", std::to_string(VM_STACK_BYTES).c_str(), 1);

    ruby_machine_stack_room = machine_stack_room;
    ruby_stack_bytes_touched = stack_bytes_touched;
    ruby_reserve_spared = [](int spared) { MemoryReserve::spare(spared != 0); };
    ruby_mark_stack_chunk_alloc = MemoryReserve::allocate_spared;

    RUBY_INIT_STACK;
    ruby_init();
    // Processing the options is what loads the core methods that are written in Ruby.
    static const char* options[] = {"velmar", "--disable=all", "-Ku", "-e", "", nullptr};
    ruby_options(count_of(options) - 1, const_cast<char**>(options));
}

} // namespace Tessarine
