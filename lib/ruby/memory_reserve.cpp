#include "lib/ruby/memory_reserve.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <malloc.h>

#include "lib/platform/hw.h"

// Every allocation of Ruby's, and of the C library's, comes through these.
extern "C" {
void* __real_malloc(size_t bytes);
void* __real_calloc(size_t count, size_t bytes);
void* __real_realloc(void* memory, size_t bytes);
int __real_posix_memalign(void** memory, size_t alignment, size_t bytes);
}

namespace MemoryReserve {
namespace {

// What must be left free besides the reserve for it to be taken back: the desktop's floor, which the kernel leaves
// below a program's small mapping. So the reserve is back once an allocation as large would be made, and a megabyte
// more: it is the programs' memory, and what a program draws of it never takes from the floor.
constexpr int64_t ROOM = 12 * MIB;

void* reserve = nullptr;
// How many collections there have been, once the reserve is held; and how many when it was last asked for.
size_t (*collections_so_far)() = nullptr;
size_t collections = 0;
// Whether the code that runs has its refused allocations made again after a trim, each time or once after each
// collection; none until it is said.
bool (*trims_for)() = nullptr;
bool (*trims_once_a_collection_for)() = nullptr;
// How many collections there had been when a refused allocation was last made again after a trim.
size_t trimmed_after = SIZE_MAX;
// Whether it is asked for once more, as the pages that a collection freed have gone back to the kernel since.
bool asked_again = false;
// What taking it back leaves for the programs' floors.
int64_t (*kept_for_others)() = nullptr;
// Told of each draw, which it ascribes to the code that runs; and how many there have been.
void (*note_draw)() = nullptr;
size_t draws_so_far = 0;
// Whether allocations are made without it for now (spare()).
bool spared = false;

// What fail_after() asked for: allocations that may still succeed, of what size, and whether the rest fail.
constexpr size_t NEVER = SIZE_MAX;
size_t successes_left = NEVER;
size_t failing_bytes = 0, failing_most = SIZE_MAX;
size_t failures_left = NEVER;
bool failed = false;
// What a claim may leave less than a mapping would, while an allocation is made again once the reserve is given up.
size_t closer = 0;

bool out_of_memory(size_t bytes) {
    if (successes_left == NEVER || bytes < failing_bytes || bytes > failing_most)
        return false;
    if (successes_left > 0) {
        --successes_left;
        return false;
    }
    failed = true;
    if (--failures_left == 0)
        successes_left = NEVER;
    return true;
}

// A block that the C library hands out, once its pages are promised. Its trim gives back to the kernel what it has of
// free blocks but their headers, and it hands such a block out again with no word to the kernel, which must promise
// those pages again before the block is used: it does so as it would map the block, and where it cannot the block goes
// back and the allocation fails, as a mapping refused would have it.
void* claimed(void* memory) {
    if (!memory || HW::hw_claim(reinterpret_cast<Address>(memory), malloc_usable_size(memory), closer))
        return memory;
    free(memory);
    return nullptr;
}

// The C library clears what it hands out and copies what it moves inside the call, so into pages that were given back
// before they are claimed. That is let where the memory would be mapped for the whole block; else the block is taken,
// claimed, and only then cleared or filled.
void* cleared(size_t count, size_t bytes) {
    size_t total = 0;
    if (__builtin_mul_overflow(count, bytes, &total))
        return __real_calloc(count, bytes);
    if (HW::hw_can_map(total))
        return claimed(__real_calloc(count, bytes));
    void* memory = claimed(__real_malloc(total));
    return memory ? std::memset(memory, 0, total) : nullptr;
}

// The kernel's page more covers a block that spans one more page than its length, and the header after it.
constexpr size_t BLOCK_SLACK = 2 * 4096;

void* reallocated(void* memory, size_t bytes) {
    if (!memory)
        return claimed(__real_malloc(bytes));
    // The block that a move leaves is freed by then, and one grown in place is the caller's still: either way the block
    // is kept, and the room for its claim was there before the call.
    if (HW::hw_can_map(bytes + BLOCK_SLACK)) {
        void* moved = __real_realloc(memory, bytes);
        if (moved)
            HW::hw_claim(reinterpret_cast<Address>(moved), malloc_usable_size(moved), closer);
        return moved;
    }
    const size_t kept = malloc_usable_size(memory);
    // A block made smaller keeps its place, and pages that it claimed.
    if (bytes <= kept)
        return __real_realloc(memory, bytes);
    void* moved = claimed(__real_malloc(bytes));
    if (moved) {
        std::memcpy(moved, memory, kept);
        free(memory);
    }
    return moved;
}

// The reserve is a block of the C library's heap rather than a mapping of its own, so that the allocation made again
// finds it there without asking the kernel for anything. Given back, a freed megabyte would serve only in a narrow
// band: the kernel leaves a program's mapping of up to a megabyte 12 MB of room, and one larger 16 MB, and a request
// of a megabyte is a mapping of a page more; a small request grows the heap by a mapping of a megabyte, which the freed
// one serves only if nothing else has taken the memory below 13 MB meanwhile.
//
// Its pages are touched, so that they are the kernel's to give: a heap trimmed after a collection lies partly where the
// kernel was told that the memory is not needed, and an allocation made again there would ask for new pages.
void* set_aside() {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * BYTES));
    void* memory = claimed(__real_malloc(BYTES));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MAPPED_FROM));
    if (memory)
        std::memset(memory, 0, BYTES);
    return memory;
}

// Code within its floor has its refused allocations made again after a trim each time. A program past its floor would
// mostly take those pages only to be refused again at the next, and each trim walks the heap, so it has one trim after
// each collection: what that collection freed is back to it, the sockets that it closed and let go of say, which no
// collection that it asked for found free while a word left over in a frame of the interpreter's still named them.
bool trims() {
    if (trims_for && trims_for())
        return true;
    if (!collections_so_far || !trims_once_a_collection_for || !trims_once_a_collection_for())
        return false;
    const size_t now = collections_so_far();
    return std::exchange(trimmed_after, now) != now;
}

// Gives the reserve up, so that the allocation can be made again, and rings the alarm: at the next safe point of the
// code, the scheduler sees how little memory is left. False when there is no reserve to give.
bool draw() {
    if (!reserve)
        return false;
    free(std::exchange(reserve, nullptr));
    collections = collections_so_far();
    successes_left = NEVER;
    ++draws_so_far;
    note_draw();
    raise(SIGALRM);
    return true;
}

// Asked for again after each collection since it was given up, by the next allocation or question. (A hook at the end
// of each collection would do it sooner, but any hook on the collector slows every allocation of an object.) Its
// megabyte comes out of what the running code may take: a program that holds every byte it can, given the reserve,
// keeps it, and were the reserve set aside again out of the others' floors, each draw would hand it another megabyte
// of them.
void take_back() {
    if (reserve || !collections_so_far || (collections_so_far() == collections && !asked_again))
        return;
    asked_again = false;
    collections = collections_so_far();
    const HW::MemoryStats memory = HW::hw_stat();
    const int64_t kept = kept_for_others ? kept_for_others() : 0;
    if (memory.total_bytes - memory.used_bytes - memory.promised_bytes >= ROOM + int64_t{BYTES} + kept)
        reserve = set_aside();
}

// An allocation that the kernel refuses is made again once the C library's heap has given back its free pages, for code
// that trims() lets: what a collection freed lies there in pieces that a request of another size, or one that is a
// mapping of its own, would not use, while the kernel leaves a program only what is free besides the other programs'
// floors.
// One that fails again while the reserve is held is made once more, in its place, if the reserve is enough for it. One
// that asks for more fails as it would have: such are a program's own strings and arrays, and tables whose growth
// leaves them as they were when it fails.
template <typename Allocate>
void* allocated(size_t bytes, const Allocate& allocate) {
    take_back();
    const bool failing = out_of_memory(bytes);
    void* memory = failing ? nullptr : allocate();
    if (!memory && !failing && trims()) {
        malloc_trim(0);
        memory = allocate();
    }
    if (memory || bytes > BYTES || spared || !draw())
        return memory;
    closer = BYTES;
    memory = allocate();
    closer = 0;
    return memory;
}

} // namespace

void hold(size_t (*collections)(), void (*drawn)()) {
    collections_so_far = collections;
    note_draw = drawn;
    reserve = set_aside();
}

bool held() {
    take_back();
    return reserve != nullptr;
}

void trim_for(bool (*may_trim)(), bool (*may_trim_once_a_collection)()) {
    trims_for = may_trim;
    trims_once_a_collection_for = may_trim_once_a_collection;
}

void leave_for_others(int64_t (*kept)()) {
    kept_for_others = kept;
}

void ask_again() {
    asked_again = true;
}

size_t bytes_held() {
    return held() ? BYTES : 0;
}

size_t draws() {
    return draws_so_far;
}

void spare(bool sparing) {
    spared = sparing;
}

// The C library's malloc, as the compiler sees it, leaves this file's state as it found it: so the call is made here.
void* allocate_spared(size_t bytes) {
    const bool outer = std::exchange(spared, true);
    void* const memory = allocated(bytes, [&] { return claimed(__real_malloc(bytes)); });
    spared = outer;
    return memory;
}

void fail_after(size_t successes, size_t bytes, size_t most, size_t failures) {
    successes_left = successes;
    failures_left = failures;
    failing_bytes = bytes;
    failing_most = most;
    failed = false;
}

bool stop_failing() {
    successes_left = NEVER;
    return std::exchange(failed, false);
}

} // namespace MemoryReserve

extern "C" {

void* __wrap_malloc(size_t bytes) {
    return MemoryReserve::allocated(bytes, [&] { return MemoryReserve::claimed(__real_malloc(bytes)); });
}

void* __wrap_calloc(size_t count, size_t bytes) {
    size_t total = 0;
    if (__builtin_mul_overflow(count, bytes, &total))
        total = SIZE_MAX;
    return MemoryReserve::allocated(total, [&] { return MemoryReserve::cleared(count, bytes); });
}

// realloc(memory, 0) frees the memory and answers nothing, which is no failure.
void* __wrap_realloc(void* memory, size_t bytes) {
    if (bytes == 0)
        return __real_realloc(memory, bytes);
    return MemoryReserve::allocated(bytes, [&] { return MemoryReserve::reallocated(memory, bytes); });
}

int __wrap_posix_memalign(void** memory, size_t alignment, size_t bytes) {
    int error = 0;
    *memory = MemoryReserve::allocated(bytes, [&] {
        void* aligned = nullptr;
        error = __real_posix_memalign(&aligned, alignment, bytes);
        return MemoryReserve::claimed(aligned);
    });
    return *memory ? 0 : error ? error : ENOMEM;
}
}
