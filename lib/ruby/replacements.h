#pragma once

namespace Tessarine {

// What kernel.rb's sleep builds on, and Kernel's exit! and Process.exit!, which end the program and not the machine.
// They call only what the interpreter had at boot.
void bind_replacements();
// Freezes what kernel.rb's replacements call through, once it has run.
void keep_replacements();

} // namespace Tessarine
