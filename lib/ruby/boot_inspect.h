#pragma once

#include <ruby.h>

namespace Tessarine {

// An object's inspect as the prompt shows it. An object whose inspect is one of the interpreter's classes' is shown by
// that class's inspect as it was at boot, and what it shows within (an array's elements, a range's ends, an object's
// instance variables) by the same rule, so that a program's wrapper of Integer#inspect or Kernel#inspect, say, which
// would run in every later prompt's every answer, runs in none; only an inspect that a program wrote for a class of
// its own is called, as it has it.
VALUE inspect_as_at_boot(VALUE object);

// Notes the classes and modules the interpreter has, and their methods, once it has started.
void keep_boot_inspects();

} // namespace Tessarine
