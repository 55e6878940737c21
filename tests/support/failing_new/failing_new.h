#pragma once

#include <cstddef>
#include <cstdint>

// A test program that links this has its `new` fail with std::bad_alloc at the allocation that its test chooses, and
// count the bytes that the others ask for; its `delete` frees what that allocated.
namespace FailingNew {

// How many allocations from now the one that fails is; below zero while none is to.
extern int64_t allocations_before_failure;
// Set as one fails, and cleared by the test.
extern bool failed;
// What was asked for so far, with what the machine's allocator adds to each: a header, and a size of whole 16 bytes.
extern size_t bytes_allocated;
// Where the memory comes from: the C library's malloc, or what the test puts in its place before its first allocation,
// such as the C library's own behind the memory reserve's, as the sanitizer's `new` would allocate.
extern void* (*allocate)(size_t bytes);

} // namespace FailingNew
