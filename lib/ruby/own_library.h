#pragma once

namespace Tessarine {

// Loads the files of Ruby's own library that the interpreter itself requires, which the image holds.
void load_own_files();

} // namespace Tessarine
