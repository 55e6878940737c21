#include "lib/ruby/own_top_level.h"

// First, since it takes back what the headers after it define of the collector's barriers.
#include "internal.h"

#include "internal/class.h"
#include "internal/gc.h"
#include "internal/object.h"
#include "lib/ruby/constant_value.h"
#include "vm_core.h"

// The instance variables of an object, all of them, moved to one that has none (scripts/ruby-patches/).
void rb_generic_ivars_move(VALUE from, VALUE to);

enum { MAIN, BINDING, THREAD_FLAGS, FIELDS };

// The flags of the thread object that go with its instance variables: its freeze, and whether its table of thread
// variables is made, which thread.c keeps in its first flag of its own but one.
static const VALUE MOVED_FLAGS = RUBY_FL_FREEZE | RUBY_FL_USER13;

static VALUE in_force = Qnil;
static VALUE systems_main = Qnil;
static VALUE systems_binding = Qnil;
static ID binding_name = 0;

static VALUE top_level_of(VALUE main, VALUE binding) {
    const VALUE top_level = rb_ary_new_from_args(FIELDS, main, binding, INT2FIX(0));
    rb_obj_hide(top_level);
    return top_level;
}

void own_top_level_keep(void) {
    rb_gc_register_address(&in_force);
    rb_gc_register_address(&systems_binding);
    binding_name = rb_intern("TOPLEVEL_BINDING");
    systems_main = rb_vm_top_self();
    systems_binding = rb_const_get(rb_cObject, binding_name);
    in_force = top_level_of(systems_main, systems_binding);
}

// As Binding#dup makes it, with a receiver of its own: its local variables, which the system's has none of, are its
// own from the first that it is given.
static VALUE binding_of(VALUE self) {
    rb_binding_t *from, *to;
    const VALUE binding = rb_binding_alloc(rb_cBinding);
    GetBindingPtr(systems_binding, from);
    GetBindingPtr(binding, to);
    rb_vm_block_copy(binding, &to->block, &from->block);
    RB_OBJ_WRITE(binding, &to->block.as.captured.self, self);
    RB_OBJ_WRITE(binding, &to->pathobj, from->pathobj);
    to->first_lineno = from->first_lineno;
    return binding;
}

// As Ruby clones the top level's object for a wrapped load, but for its instance variables, of which it has none, and
// with no method of the object's called: a plain Object with the singleton methods of the system's.
VALUE own_top_level_new(void) {
    const VALUE main = rb_obj_alloc(rb_cObject);
    RBASIC_SET_CLASS(main, rb_singleton_class_clone_and_attach(systems_main, main));
    return top_level_of(main, binding_of(main));
}

VALUE own_top_level_in_force(void) {
    return in_force;
}

void own_top_level_put(VALUE top_level) {
    if (top_level == in_force)
        return;
    rb_thread_t* const thread = GET_THREAD();
    const VALUE object = thread->self;
    RARRAY_ASET(in_force, THREAD_FLAGS, LONG2FIX((long)(RBASIC(object)->flags & MOVED_FLAGS)));
    rb_generic_ivars_move(object, in_force);
    rb_generic_ivars_move(top_level, object);
    RBASIC(object)->flags = (RBASIC(object)->flags & ~MOVED_FLAGS) | (FIX2LONG(RARRAY_AREF(top_level, THREAD_FLAGS)) &
                                                                       MOVED_FLAGS);
    thread->top_self = RARRAY_AREF(top_level, MAIN);
    constant_value_swap(rb_cObject, binding_name, RARRAY_AREF(top_level, BINDING));
    in_force = top_level;
}

VALUE own_top_level_self(void) {
    return RARRAY_AREF(in_force, MAIN);
}

VALUE own_top_level_binding(void) {
    return RARRAY_AREF(in_force, BINDING);
}
