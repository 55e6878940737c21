/*
 * Looks a method up in the interpreter's own tables and hands back its bare C function.
 */
#include "lib/ruby/cfunc_of.h"

#include "vm_core.h"

MethodOfNoArguments method_of_no_arguments(VALUE module, ID name) {
    const rb_method_entry_t* const entry = rb_method_entry(module, name);
    /* Only with argc 0 does the function take self alone, as the cast below assumes; -1 means
       count, array, self. */
    if (!entry || entry->def->type != VM_METHOD_TYPE_CFUNC || entry->def->body.cfunc.argc != 0)
        return NULL;
    return (MethodOfNoArguments)entry->def->body.cfunc.func;
}
