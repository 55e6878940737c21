#pragma once

#include <ruby.h>

namespace Tessarine {

// Answers what a process may do and a task of this system may not as CRuby answers what its platform lacks, and bounds
// what String#crypt may cost.
void close_doors();
// Refuses every program's freeze of an object that the system and every program go on defining things in.
void refuse_to_freeze(VALUE shared);

} // namespace Tessarine
