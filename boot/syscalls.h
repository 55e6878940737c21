#pragma once

// Answers the Linux system calls that glibc and Ruby make, well enough for them to believe that they are a process.
// There are no files, no threads and no other processes.
namespace Syscalls {

// Points the SYSCALL instruction at the kernel.
void install();

} // namespace Syscalls
