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
// What the one thread does with an exception, its own and the default of new threads, whether the compiler keeps the
// lines of source, whether GC.stat measures the time of collections, and the thread's priority, in one Integer.
VALUE process_flags(void);
void process_set_flags(VALUE flags);
// The thread's name.
VALUE process_thread_name(void);
void process_set_thread_name(VALUE name);
// The default options of the compiler, in one Integer.
VALUE process_compile_option(void);
void process_set_compile_option(VALUE option);
// What GC::Profiler keeps, nil while it has nothing: a profile that holds the collections made while it is in force.
VALUE process_profile(void);
void process_set_profile(VALUE profile);
// Has GC::Profiler.enable start a profile of the code's own where Ruby's default is in force.
void process_keep_profiles(void);
// Has the global, which stands for a field of the object, read as Ruby reads it and refused when assigned.
void process_close_global(const char* name, VALUE* object);
// Refuses an alias that would give one of the globals there are now, the interpreter's, another variable.
void process_keep_globals(void);

#ifdef __cplusplus
}
#endif
