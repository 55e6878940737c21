#pragma once

#include <ruby.h>

// What a program has of its own at its top level, as a process has: the object `main` that its code runs in, with
// the singleton methods that the system's has, TOPLEVEL_BINDING, whose receiver that object is, and the instance
// variables of the one thread object, its thread variables among them, with whether it is frozen, and those of
// ThreadGroup::Default, Ractor.current and the RubyVM object. All of it is held in one hidden object, which the
// system's settings keep for each program and put in force while its code runs. Built against the interpreter's own
// internal headers.
#ifdef __cplusplus
extern "C" {
#endif

// Notes the system's own, what is in force as the interpreter starts, once TOPLEVEL_BINDING is made.
void own_top_level_keep(void);
// A top level of its own for a program, made now, nothing of it set yet. Raises as Ruby does where there is no memory.
VALUE own_top_level_new(void);
// What is in force, and a change of it. A change runs no Ruby code; it allocates only where the thread has instance
// variables, the room to move them.
VALUE own_top_level_in_force(void);
void own_top_level_put(VALUE top_level);
// The binding of the top level in force.
VALUE own_top_level_binding(void);

#ifdef __cplusplus
}
#endif
