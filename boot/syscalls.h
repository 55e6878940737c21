#pragma once

#include <cstdint>

// Answers the Linux system calls that glibc and Ruby make, well enough for them to believe that they are a process.
// There are no files, no threads and no other processes.
namespace Syscalls {

// Points the SYSCALL instruction at the kernel.
void install();

// What a program's stack, growing, must leave free for the floors of the other programs, as its mappings do: nothing
// where none of them lacks its floor, where the program holds less than its own, or where the system's code runs.
uint64_t left_by_stacks();

} // namespace Syscalls
