#pragma once

namespace Tessarine {

// Answers what a process may do and a task of this system may not as CRuby answers what its platform lacks, and bounds
// what String#crypt may cost.
void close_doors();

} // namespace Tessarine
