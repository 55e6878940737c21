#pragma once

#include <cstdint>

// Ruby's collector, as the system drives it.
namespace Tessarine {

int64_t collections();
// Collects everything unreachable and hands the freed pages back to the kernel.
void collect_garbage();
// Where programs that have ended gave classes they did not make enough places of instance variables, collects and takes
// back those that no object uses, so that their names cost no later program's objects anything.
void take_back_ended_programs_places();

} // namespace Tessarine
