#pragma once

#include <cstdint>
#include <optional>

#include <cpuid.h>

// The processor's instructions that C++ has no word for.
namespace Cpu {

inline uint64_t fault_address() {
    uint64_t address;
    asm volatile("mov %%cr2, %0" : "=r"(address));
    return address;
}

inline void forget_translation(uint64_t address) {
    asm volatile("invlpg (%0)" ::"r"(address) : "memory");
}

inline void forget_all_translations() {
    asm volatile("mov %%cr3, %%rax; mov %%rax, %%cr3" ::: "rax", "memory");
}

inline uint64_t time_stamp() {
    return __builtin_ia32_rdtsc();
}

// A number from the processor's own random number generator, on a processor that has one. The generator may run dry
// for a moment, so it is asked a few times, as its makers advise.
inline std::optional<uint64_t> random_number() {
    constexpr int TRIES = 10;
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_RDRND))
        return std::nullopt;
    for (int i = 0; i < TRIES; ++i) {
        uint64_t number;
        bool taken;
        asm volatile("rdrand %0" : "=r"(number), "=@ccc"(taken));
        if (taken)
            return number;
    }
    return std::nullopt;
}

} // namespace Cpu

extern "C" [[noreturn]] void halt_forever();
