#include "lib/ruby/constant_value.h"

#include "constant.h"

static VALUE define_constant(VALUE arguments) {
    const VALUE* given = (const VALUE*)arguments;
    rb_const_set(given[0], (ID)given[1], given[2]);
    return Qnil;
}

VALUE constant_value_swap(VALUE module, ID name, VALUE value) {
    rb_const_entry_t* entry = rb_const_lookup(module, name);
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
    const VALUE before = entry->value;
    if (before != value) {
        RB_OBJ_WRITE(module, &entry->value, value);
        // Code that read the constant before reads it again.
        rb_clear_constant_cache();
    }
    return before;
}
