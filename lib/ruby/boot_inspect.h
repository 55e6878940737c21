#pragma once

#include <ruby.h>

namespace Tessarine {

// An object's inspect as the prompt shows it. Ruby's own numbers, strings, symbols, nil, true, false, modules, and the
// arrays and hashes of them, are shown by the methods that they had at boot, so that a program's redefinition of
// Integer#inspect, say, which would run in every later prompt's every answer, runs in none; any other object is shown
// by its own inspect, as it has it.
VALUE inspect_as_at_boot(VALUE object);

// Notes the methods, once the interpreter has started.
void keep_boot_inspects();

} // namespace Tessarine
