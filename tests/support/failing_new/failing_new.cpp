/*
 * Replaces the program's global new and delete, so that a countdown can make one allocation fail
 * while the others are counted and passed on to `allocate`.
 */
#include "tests/support/failing_new/failing_new.h"

#include <cstdlib>
#include <new>

namespace FailingNew {

int64_t allocations_before_failure = -1;
bool failed = false;
size_t bytes_allocated = 0;
void* (*allocate)(size_t bytes) = std::malloc;

} // namespace FailingNew

void* operator new(size_t size) {
    using namespace FailingNew;
    // A count of 2 lets two allocations through and fails the third. That leaves it at -1, so the
    // ones after succeed again.
    if (allocations_before_failure >= 0 && allocations_before_failure-- == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    // Adds 8 bytes and rounds up to 16: a request for 24 counts as 32, one for 25 as 48.
    bytes_allocated += (size + 8 + 15) / 16 * 16;
    // malloc may answer null for zero bytes, which new must not, so one byte is asked for instead.
    if (void* memory = allocate(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        // Goes through the throwing form, so these allocations count down and can fail too.
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
