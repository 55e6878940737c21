#pragma once

#include <ruby.h>

// The entries of methods, constants and class variables where the interpreter keeps them, for the definitions that each
// program makes of its own: what was there is read as a change is made, and put back as it was. Built against the
// interpreter's own internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// A constant's entry as it was: `had` is 0 where there was none.
struct ConstantEntry {
    int had;
    VALUE value;
    VALUE file;
    int line;
    int flag;
};

// Each change of a class's methods, constants or class variables is told to these from now on, before it is made, and
// each class that the collector frees. A change of a method's visibility in place is told with a copy of its entry as
// it was, and one of a constant's with its entry. Given 0, no longer.
void definition_entries_watch(void (*method_changing)(VALUE klass, ID name, VALUE before),
                              void (*constant_changing)(VALUE module, ID name, const void* before),
                              void (*class_variable_changing)(VALUE module, ID name, const VALUE* before),
                              void (*class_freed)(VALUE klass));

// The constant's entry that the interpreter told of, copied. One being loaded, which is no value yet, is not had.
struct ConstantEntry constant_entry_copy(const void* before);
// Whether the constant's value is swapped by the system as the running program changes.
int constant_entry_swapped(const void* before);

// Where the classes made so far end: a class made later has a greater serial.
unsigned long long classes_made_so_far(void);
// Whether the class or module was made after those, or is the singleton class of one that was.
int class_made_after(VALUE klass, unsigned long long so_far);

// Puts back the entry that the class's table of methods had for the name, or none where `before` is 0, and clears the
// method caches as a redefinition does; a basic operation that is back as it was is optimized again. An entry that
// refinements of the method have made since is left. It allocates, and may raise NoMemoryError.
void method_entry_restore(VALUE klass, ID name, VALUE before);
// Puts back the constant's entry as it was, with no warning, or removes it where there was none, and clears the caches
// of constants. A constant being loaded is left. It allocates, and may raise NoMemoryError.
void constant_entry_restore(VALUE module, ID name, struct ConstantEntry before);
// Puts back the class variable's value, or removes it where it `had` none, and clears the caches of class variables.
// It allocates, and may raise NoMemoryError.
void class_variable_restore(VALUE module, ID name, int had, VALUE before);

// Each freeze of a class or a module is told to this from now on, before it is made, with whether it was frozen
// already. Given 0, no longer.
void module_freezes_watch(void (*freezing)(VALUE module, int frozen));
// Freezes the class or module, or thaws it, and its singleton class with it, as its freeze froze that.
void module_frozen_restore(VALUE module, int frozen);

// Each included class that an include, a prepend or an extend puts in a chain of ancestors is told to this from now on,
// with the class or module whose chain it is (the copy that a module included in another module puts in the chain of
// each class that has that other one is in that class's), and each that it found there already, or in a superclass's,
// where `found` is 1. Given 0, no longer.
void inclusions_watch(void (*included)(VALUE head, VALUE iclass, int found));
// Takes the included class out of the chain of ancestors of the class or module, where both are still used, and clears
// the caches of its methods there, of constants and of class variables, as an include clears them; a class that has no
// prepended module left has its basic operations optimized again. Answers whether it was there. It allocates, and may
// raise NoMemoryError.
int inclusion_undo(VALUE head, VALUE iclass);
// The module whose included class it is, or Qnil where it is none's.
VALUE inclusion_module(VALUE iclass);
// Calls `each` with each included class of the module that the collector has not found unused, in whichever chain.
// Neither may allocate.
void inclusion_copies(VALUE module, void (*each)(VALUE iclass, void* data), void* data);
// Includes the module into the class or module (a singleton class for an extend) as an include does, where the class is
// still used; what the include tells goes to the watcher. It allocates, and may raise.
void inclusion_again(VALUE head, VALUE module);

#ifdef __cplusplus
}
#endif
