#include "lib/ruby/constant_value.h"

#include "constant.h"

// How many lookups since the last inline cache was made found a constant that no cache keeps.
extern VALUE ruby_vm_const_missing_count;

static VALUE define_constant(VALUE arguments) {
    const VALUE* given = (const VALUE*)arguments;
    rb_const_set(given[0], (ID)given[1], given[2]);
    return Qnil;
}

VALUE constant_value_swap(VALUE module, ID name, VALUE value) {
    // This lookup is no constant's evaluation: the cache that one makes next is kept as ever.
    const VALUE missing = ruby_vm_const_missing_count;
    rb_const_entry_t* entry = rb_const_lookup(module, name);
    ruby_vm_const_missing_count = missing;
    if (!entry || entry->value == Qundef) {
        // Removed, or left to be loaded: it is defined again, unless the module is frozen or there is no memory for it.
        const VALUE given[] = {module, (VALUE)name, value};
        int failed = 0;
        rb_protect(define_constant, (VALUE)given, &failed);
        if (failed)
            rb_set_errinfo(Qnil);
        return Qnil;
    }
    // Made private or deprecated, it would be so for every program.
    entry->flag &= ~(CONST_VISIBILITY_MASK | CONST_DEPRECATED);
    // No inline cache keeps its value from now on, so a swap need not clear them all, which would have every program's
    // code look up each of its constants again, and allocate an entry for it, after each switch of tasks. Caches made
    // before are cleared once.
    const bool cached = !(entry->flag & CONST_UNCACHED);
    entry->flag |= CONST_UNCACHED;
    const VALUE before = entry->value;
    if (before != value)
        RB_OBJ_WRITE(module, &entry->value, value);
    if (cached)
        rb_clear_constant_cache();
    return before;
}

VALUE constant_value_of(VALUE module, ID name) {
    const VALUE missing = ruby_vm_const_missing_count;
    const rb_const_entry_t* entry = rb_const_lookup(module, name);
    ruby_vm_const_missing_count = missing;
    return entry && entry->value != Qundef ? entry->value : Qnil;
}

static VALUE remove_constant(VALUE arguments) {
    const VALUE* given = (const VALUE*)arguments;
    return rb_const_remove(given[0], (ID)given[1]);
}

void constant_value_remove(VALUE module, ID name) {
    if (constant_value_of(module, name) == Qnil)
        return;
    const VALUE given[] = {module, (VALUE)name};
    int failed = 0;
    rb_protect(remove_constant, (VALUE)given, &failed);
    if (failed)
        rb_set_errinfo(Qnil);
}
