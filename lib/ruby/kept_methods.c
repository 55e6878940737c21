/*
 * Looks up method entries so that they can be called later without another lookup, and walks the
 * ancestor line to match an entry's own method with the one found.
 */
#include "lib/ruby/kept_methods.h"

#include "internal/class.h"
#include "method.h"
#include "vm_core.h"

KeptMethod kept_method(VALUE class_of_it, const char* name) {
    const rb_callable_method_entry_t* method = rb_callable_method_entry(class_of_it, rb_intern(name));
    if (!method)
        rb_raise(rb_eNameError, "no method %s to keep", name);
    /* The collector does not see the caller's bare pointer, so the entry is marked for good. */
    rb_gc_register_mark_object((VALUE)method);
    return method;
}

KeptMethod method_now(VALUE class_of_it, ID name) {
    return rb_callable_method_entry(class_of_it, name);
}

VALUE method_owner(VALUE class_of_it, ID name) {
    const rb_callable_method_entry_t* method = rb_callable_method_entry(class_of_it, name);
    return method ? method->owner : Qnil;
}

VALUE call_kept(VALUE receiver, KeptMethod kept, int count, const VALUE* arguments) {
    const rb_callable_method_entry_t* method = kept;
    /* Passing the entry itself skips the lookup, so a later redefinition is not what runs. */
    return rb_vm_call_kw(GET_EC(), receiver, method->called_id, count, arguments, method, RB_NO_KEYWORDS);
}

VALUE next_ancestor(VALUE ancestor) {
    return RCLASS_SUPER(ancestor);
}

VALUE module_of_ancestor(VALUE ancestor) {
    /* An included module stands in the line as a T_ICLASS, whose klass is the module. */
    return RB_TYPE_P(ancestor, T_ICLASS) ? RBASIC(ancestor)->klass : ancestor;
}

int defines_here(VALUE ancestor, ID name) {
    return rb_method_entry_at(ancestor, name) != NULL;
}

VALUE method_here(VALUE ancestor, ID name) {
    return (VALUE)rb_method_entry_at(ancestor, name);
}

int found_here(VALUE method, KeptMethod found) {
    /* Definitions are compared, not entries, as lookup through a module may answer another entry
       that shares the definition. */
    return method && ((const rb_method_entry_t*)method)->def == ((const rb_callable_method_entry_t*)found)->def;
}
