#pragma once

#include <cstddef>

#include "lib/base/numbers.h"

// Ruby is not built for an allocation to fail in the middle of its own bookkeeping. It raises NoMemoryError there and
// leaves behind a symbol that its table never took, a table that a collection was growing, or a mark stack that it
// goes on pushing to as if it had grown; the next collection then ends the machine. So once the interpreter runs, a
// reserve is set aside, and the first allocation that fails is given the reserve's memory instead. NoMemoryError is
// raised at the next safe point of the code that asked, and the reserve is taken back after a collection that has
// freed enough.
namespace MemoryReserve {

constexpr size_t BYTES = 4 * MIB;

// Sets the reserve aside, and takes it back after each collection that leaves room for it. Called once the alarm's
// trap is Ruby's, since drawing on the reserve rings the alarm. `interpreting` says whether the code that runs is a
// program's, which an allocation that draws on the reserve is then counted against.
void hold(const bool& interpreting);
// Whether a program's allocation has drawn on the reserve since this was last asked.
bool drawn_on();
// Whether the reserve is set aside.
bool held();

// After so many more allocations, each fails as when the memory has run out, until the reserve is given up.
void fail_after(size_t successes);
// Lets allocations succeed again, and answers whether one failed since fail_after().
bool stop_failing();

} // namespace MemoryReserve
