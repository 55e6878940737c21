#pragma once

namespace Tessarine {

// Makes a program's Thread#raise raise at once in its own code, and its Thread.handle_interrupt mask nothing.
void keep_interrupts_unshared();

} // namespace Tessarine
