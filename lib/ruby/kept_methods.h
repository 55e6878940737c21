#pragma once

#include <ruby.h>

// Methods of Ruby's core as they were when the interpreter started, which the system's own Ruby calls: a program may
// redefine Binding#eval, say, for its own code, but not for the next program's run. Built against the interpreter's own
// internal headers, like the queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

typedef const void* KeptMethod;

// The method that instances of the class answer to by this name now. It is kept for good.
KeptMethod kept_method(VALUE class_of_it, const char* name);
// The method that instances of the class answer to by this name now, or none. It is not kept.
KeptMethod method_now(VALUE class_of_it, ID name);
// The module that defines the method that instances of the class answer to by this name now, or nil.
VALUE method_owner(VALUE class_of_it, ID name);
// Calls it on the receiver, which must be an instance of the class it was kept from, whatever has been defined since.
VALUE call_kept(VALUE receiver, KeptMethod method, int count, const VALUE* arguments);
// The next in the line of modules and classes that a method is looked up along, starting from an object's class, or 0.
VALUE next_ancestor(VALUE ancestor);
// The module or class that an entry of that line stands for.
VALUE module_of_ancestor(VALUE ancestor);
// Whether the entry itself holds a method by this name, the lookup's first stop if so.
int defines_here(VALUE ancestor, ID name);
// The method that the entry itself holds by this name, an undefinition among them, as an object, or 0.
VALUE method_here(VALUE ancestor, ID name);
// Whether a method that an entry holds is the one that lookup found.
int found_here(VALUE method, KeptMethod found);

#ifdef __cplusplus
}
#endif
