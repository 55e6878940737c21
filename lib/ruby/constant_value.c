#include "lib/ruby/constant_value.h"

#include "constant.h"

VALUE constant_value_swap(VALUE module, ID name, VALUE value) {
    rb_const_entry_t* entry = rb_const_lookup(module, name);
    const VALUE before = entry->value;
    if (before != value) {
        RB_OBJ_WRITE(module, &entry->value, value);
        // Code that read the constant before reads it again.
        rb_clear_constant_cache();
    }
    return before;
}
