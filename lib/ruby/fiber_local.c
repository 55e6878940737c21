/*
 * Keeps named values in the running fiber's own table, which the first write of a non-nil value
 * creates and a read never does.
 */
#include "lib/ruby/fiber_local.h"

#include "id_table.h"
#include "vm_core.h"

VALUE fiber_local(ID name) {
    VALUE value = Qnil;
    struct rb_id_table* names = GET_EC()->local_storage;
    return names && rb_id_table_lookup(names, name, &value) ? value : Qnil;
}

void set_fiber_local(ID name, VALUE value) {
    rb_execution_context_t* ec = GET_EC();
    if (NIL_P(value)) {
        /* Without a table there is nothing to take out, so clearing a name never makes one. */
        if (ec->local_storage)
            rb_id_table_delete(ec->local_storage, name);
        return;
    }
    if (!ec->local_storage)
        ec->local_storage = rb_id_table_create(0);
    rb_id_table_insert(ec->local_storage, name, value);
}
