#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/numbers.h"

// Ruby is not built for an allocation to fail in the middle of its own bookkeeping. It raises NoMemoryError there and
// leaves behind a symbol that its table never took, a table that a collection was growing, or a mark stack that it
// goes on pushing to as if it had grown; the next collection then ends the machine. So once the interpreter runs, a
// reserve is set aside, and the first allocation that fails is given the reserve's memory instead. The alarm rings, so
// that at the next safe point of the program that asked the scheduler tells it, with NoMemoryError, unless a
// collection frees enough to take the reserve back; no program is told for what the system's own code was given.
//
// The reserve is for the small allocations of Ruby's bookkeeping. Its tables that grow by more are grown before
// anything else is changed, in Ruby's own build (scripts/ruby-patches/), so that a growth that fails leaves them whole
// and NoMemoryError is raised in the code that asked.
namespace MemoryReserve {

// It serves any request of up to a megabyte: a small one that would have grown the C library's heap by a megabyte, or
// one that would have been a mapping of its own. Each byte of it is one that programs lack.
constexpr size_t BYTES = 1 * MIB;
// From this size on, an allocation is a mapping of its own, which goes back to the kernel once it is freed.
constexpr size_t MAPPED_FROM = 128 * KIB;

// Sets the reserve aside, and takes it back after a collection that leaves room for it, as `collections` counts them.
// `drawn` is called when the reserve is given up, inside the allocation, so that it notes whose code asked; it may not
// allocate. Called once the alarm's trap is Ruby's, since drawing on the reserve rings the alarm. (Programs that never
// start Ruby still allocate through here, so this file asks nothing of Ruby itself.)
void hold(size_t (*collections)(), void (*drawn)());
// Whether the reserve is set aside, once it is asked for again if a collection has come since it was given up.
bool held();
// Which code has an allocation that the kernel refused made again once the C library's heap has given back its free
// pages: that of a program within its floor, say, whose own garbage lies there; and which has it so once after each
// collection, a program's past its floor, say, which that collection may have freed memory of.
void trim_for(bool (*may_trim)(), bool (*may_trim_once_a_collection)());
// What taking it back must leave free besides the desktop's floor and its own megabyte: the floors that the programs
// but the one whose code runs lack, so that no program is handed another's floor through the reserve. None until it is
// said.
void leave_for_others(int64_t (*kept)());
// Asks for it again at the next question, once what a collection freed has gone back to the kernel: asked for within
// the collection, it may have found no room that the collection was yet to give.
void ask_again();
// What it holds: memory that is not in use, and is there for whichever allocation fails first.
size_t bytes_held();
// How many times it has been given up.
size_t draws();

// While spared, an allocation that the kernel refuses fails as it would with no reserve, and nobody is told: for what
// the code can do without, the backtrace of a stack overflow say.
void spare(bool spared);
// An allocation so spared, which the code can do without: a chunk of the collector's mark stack in a collection that
// the code asked for, say, which marks on without it.
void* allocate_spared(size_t bytes);

// After so many more allocations of at least `bytes` and at most `most`, each such fails as when the memory has run
// out, until the reserve is given up or so many have failed.
void fail_after(size_t successes, size_t bytes = 0, size_t most = SIZE_MAX, size_t failures = SIZE_MAX);
// Lets allocations succeed again, and answers whether one failed since fail_after().
bool stop_failing();

} // namespace MemoryReserve
