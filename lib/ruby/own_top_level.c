#include "lib/ruby/own_top_level.h"

// First, since it takes back what the headers after it define of the collector's barriers.
#include "internal.h"

#include "internal/class.h"
#include "internal/gc.h"
#include "internal/object.h"
#include "lib/ruby/constant_value.h"
#include "ractor_core.h"
#include "vm_core.h"

// The instance variables of an object, all of them, moved to one that has none (scripts/ruby-patches/).
void rb_generic_ivars_move(VALUE from, VALUE to);

// The objects that every program reaches and may keep instance variables on, or freeze, as a process keeps its own:
// the thread, which is Thread.current and Thread.main, its group ThreadGroup::Default, Ractor.current and the
// interpreter's RubyVM object.
enum { THREAD, GROUP, RACTOR, MACHINE, SHARED };
// A top level: its `main`, its binding, and for each shared object the flags that go with its instance variables, and
// a hidden object that holds those while the top level is not in force.
enum { MAIN, BINDING, FLAGS, HOLDERS = FLAGS + SHARED, FIELDS = HOLDERS + SHARED };

// The flags that go with them: a freeze, and for the thread whether its table of thread variables is made, which
// thread.c keeps in its first flag of its own but one.
static const VALUE MOVED_FLAGS[SHARED] = {RUBY_FL_FREEZE | RUBY_FL_USER13, RUBY_FL_FREEZE, RUBY_FL_FREEZE,
                                          RUBY_FL_FREEZE};

static VALUE shared[SHARED];
static VALUE in_force = Qnil;
static VALUE systems_main = Qnil;
static VALUE systems_binding = Qnil;
static ID binding_name = 0;

static VALUE top_level_of(VALUE main, VALUE binding) {
    const VALUE top_level = rb_ary_new_capa(FIELDS);
    rb_ary_push(top_level, main);
    rb_ary_push(top_level, binding);
    for (int index = 0; index < SHARED; ++index)
        rb_ary_push(top_level, INT2FIX(0));
    for (int index = 0; index < SHARED; ++index)
        rb_ary_push(top_level, rb_obj_hide(rb_ary_new()));
    rb_obj_hide(top_level);
    return top_level;
}

void own_top_level_keep(void) {
    rb_gc_register_address(&in_force);
    rb_gc_register_address(&systems_binding);
    binding_name = rb_intern("TOPLEVEL_BINDING");
    systems_main = rb_vm_top_self();
    systems_binding = rb_const_get(rb_cObject, binding_name);
    const rb_thread_t* const thread = GET_THREAD();
    shared[THREAD] = thread->self;
    shared[GROUP] = thread->thgroup;
    shared[RACTOR] = rb_ractor_self(GET_RACTOR());
    shared[MACHINE] = GET_VM()->self;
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

static VALUE singleton_of(VALUE main) {
    return rb_singleton_class_clone_and_attach(systems_main, main);
}

static VALUE running_again(VALUE running) {
    GET_VM()->running = (int)running;
    return Qnil;
}

// As Ruby clones the top level's object for a wrapped load, but for its instance variables, of which it has none, and
// with no method called, of the object's or of a hook of a program's (`method_added`, `singleton_method_added`), which
// the interpreter calls for each method that it copies only once it is running: a plain Object with the singleton
// methods of the system's.
VALUE own_top_level_new(void) {
    const VALUE main = rb_obj_alloc(rb_cObject);
    rb_vm_t* const vm = GET_VM();
    const VALUE running = (VALUE)vm->running;
    vm->running = 0;
    const VALUE singleton = rb_ensure(singleton_of, main, running_again, running);
    RBASIC_SET_CLASS(main, singleton);
    // The clone is not yet marked a singleton class when it is attached, so it is attached again once it is, as
    // Object#clone attaches its own.
    rb_singleton_class_attached(singleton, main);
    return top_level_of(main, binding_of(main));
}

VALUE own_top_level_in_force(void) {
    return in_force;
}

void own_top_level_put(VALUE top_level) {
    if (top_level == in_force)
        return;
    for (int index = 0; index < SHARED; ++index) {
        const VALUE object = shared[index];
        RARRAY_ASET(in_force, FLAGS + index, LONG2FIX((long)(RBASIC(object)->flags & MOVED_FLAGS[index])));
        rb_generic_ivars_move(object, RARRAY_AREF(in_force, HOLDERS + index));
        rb_generic_ivars_move(RARRAY_AREF(top_level, HOLDERS + index), object);
        RBASIC(object)->flags = (RBASIC(object)->flags & ~MOVED_FLAGS[index]) |
                                ((VALUE)FIX2LONG(RARRAY_AREF(top_level, FLAGS + index)) & MOVED_FLAGS[index]);
    }
    GET_THREAD()->top_self = RARRAY_AREF(top_level, MAIN);
    constant_value_swap(rb_cObject, binding_name, RARRAY_AREF(top_level, BINDING));
    in_force = top_level;
}

VALUE own_top_level_binding(void) {
    return RARRAY_AREF(in_force, BINDING);
}
