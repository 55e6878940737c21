#pragma once

#include <cstddef>
#include <cstdint>

// The sanitizer's runtime has it, but not every compiler ships its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, size_t),
                                                         void (*on_free)(const volatile void*));

// How many times the process has allocated memory since the first call.
inline int64_t allocation_count() {
    static volatile int64_t count = 0;
    [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) { count = count + 1; }, [](const volatile void*) {});
    return count;
}
