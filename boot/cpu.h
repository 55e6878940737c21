#pragma once

#include <cstdint>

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

} // namespace Cpu

extern "C" [[noreturn]] void halt_forever();
