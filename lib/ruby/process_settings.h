#pragma once

#include <ruby.h>
#include <stdint.h>

// Settings that the interpreter keeps for the whole process where only its own internal headers reach them. Should a
// new version of the interpreter keep them otherwise, the build fails rather than the machine.
#ifdef __cplusplus
extern "C" {
#endif

// Where `$0` is kept.
uintptr_t* process_program_name(void);
// The categories of warnings that `Warning[]` has enabled, as the interpreter's bits, and a change of all of them.
unsigned int process_warning_categories(void);
void process_set_warning_categories(unsigned int enabled);
// Has the global, which stands for a field of the object, read as Ruby reads it and refused when assigned.
void process_close_global(const char* name, VALUE* object);
// Refuses an alias that would give one of the globals there are now, the interpreter's, another variable.
void process_keep_globals(void);

#ifdef __cplusplus
}
#endif
