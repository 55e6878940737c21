#pragma once

namespace Tessarine {

// Starts Ruby's virtual machine as this system has it: one arena of memory that hands large blocks back, a stack of one
// size for every fiber, and the encodings that are built in. Once: later calls find it started.
void start_virtual_machine();

} // namespace Tessarine
