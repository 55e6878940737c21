#pragma once

#include <ruby.h>

// A Ractor's inspect, made where the interpreter keeps what it shows: its own is Ruby that makes its number text by
// Integer#to_s, which a program may have wrapped. Built against the interpreter's own internal headers, like the queue
// of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// As Ractor#inspect: its number, its name and where it was made if it has them, and its state.
VALUE ractor_text(VALUE ractor);

#ifdef __cplusplus
}
#endif
