#pragma once

#include <ruby.h>

// A constant's value changed where the interpreter keeps it, without the warning that reassigning it gives: for the
// constants that stand for what each program has of its own. Built against the interpreter's own internal headers,
// like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// Answers the value that the constant of the module had, and gives it this one, public and not deprecated whatever code
// made of it. A constant that code removed is defined again, and nil answered; only then does it allocate, and when it
// cannot, the constant stays undefined. It never raises.
VALUE constant_value_swap(VALUE module, ID name, VALUE value);
// The constant's value, nil where code removed it or left it to be loaded, read as no evaluation of it is.
VALUE constant_value_of(VALUE module, ID name);
// Removes the constant, where there is one, as code may. It never raises.
void constant_value_remove(VALUE module, ID name);

#ifdef __cplusplus
}
#endif
