#pragma once

#include <ruby.h>

namespace Tessarine {

// Ruby's own module function, taken before a replacement is defined over it: held by no method and hidden from
// ObjectSpace, so that only the replacement can call it.
VALUE hidden_original(VALUE module, const char* name);

} // namespace Tessarine
