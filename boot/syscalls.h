#pragma once

#include <cstddef>

// Answers the Linux system calls that glibc and Ruby make, well enough for them to believe that they are a process.
// There are no files, no threads and no other processes: only texts in memory that read as files (see open_text).
namespace Syscalls {

// Points the SYSCALL instruction at the kernel.
void install();

// See HW::hw_open_text and those after it.
int open_text(const char* bytes, size_t size, size_t place, const void* owner);
void close_text(int descriptor);
void close_texts_of(const void* owner);
const void* read_texts_of(const void* owner);
bool text_ended(int descriptor);

} // namespace Syscalls
