#pragma once

#include <cstddef>
#include <cstdint>

// Answers the Linux system calls that glibc and Ruby make, well enough for them to believe that they are a process.
// There are no files, no threads and no other processes: only texts in memory that read as files (see open_text).
namespace Syscalls {

// Points the SYSCALL instruction at the kernel.
void install();

// See HW::hw_open_text and those after it.
int open_text(const char* bytes, size_t size, size_t place, const void* owner);
void close_text(int descriptor);
void close_descriptors_of(const void* owner);
const void* read_texts_of(const void* owner);
const void* read_as_owner_of(int descriptor);
bool streams_on_a_terminal(bool on_a_terminal);
bool descriptor_ended(int descriptor);
// See HW::hw_can_map and HW::hw_claim.
bool can_map(uint64_t length);
bool claim(uint64_t address, uint64_t length, uint64_t closer);

// What a program's stack, growing, must leave free for the floors of the other programs, as its mappings do: nothing
// where none of them lacks its floor, where the program holds less than its own, or where the system's code runs.
uint64_t left_by_stacks();

} // namespace Syscalls
