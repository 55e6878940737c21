#pragma once

#include <ruby.h>

// The C function that a method of Ruby's own is made of, taken before a replacement is defined over it, so that only
// the replacement calls it. Built against the interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

typedef VALUE (*MethodOfNoArguments)(VALUE self);
// The method of the module's instances, which takes no arguments; null if it is no such method of C.
MethodOfNoArguments method_of_no_arguments(VALUE module, ID name);

#ifdef __cplusplus
}
#endif
