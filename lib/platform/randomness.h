#pragma once

#include <concepts>
#include <cstddef>

#include <sys/random.h>

// Numbers that nobody can foretell, for what a stranger on the network must not guess. They come from the kernel,
// which takes them from the processor's own generator where it has one.
namespace Randomness {

template <std::unsigned_integral Number>
Number number() {
    Number number = 0;
    auto* bytes = reinterpret_cast<std::byte*>(&number);
    for (size_t filled = 0; filled < sizeof(number);)
        if (const ssize_t count = getrandom(bytes + filled, sizeof(number) - filled, 0); count > 0)
            filled += count;
    return number;
}

} // namespace Randomness
