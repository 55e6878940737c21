#pragma once

#include <cstdint>

// Ruby's collector, as the system drives it.
namespace Tessarine {

int64_t collections();
// Collects everything unreachable and hands the freed pages back to the kernel.
void collect_garbage();

} // namespace Tessarine
