#pragma once

#include <ruby.h>

// The alarm held off around code that must not be left half-way, against the interpreter's own internal headers, like
// the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// Calls the body with the argument, the alarm of the running fiber held off until it returns or raises, as Ruby holds
// it off while it runs the finalizers that a collection found due; an alarm that rings meanwhile is answered after.
// What the body raises comes out of here.
VALUE with_alarm_held(VALUE (*body)(VALUE), VALUE argument);

#ifdef __cplusplus
}
#endif
