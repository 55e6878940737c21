#include "lib/ruby/process_settings.h"

#include "internal/error.h"
#include "internal/variable.h"
#include "method.h"
#include "vm_core.h"

void rb_warning_category_update(unsigned int mask, unsigned int bits);

uintptr_t* process_program_name(void) {
    return &GET_VM()->progname;
}

unsigned int process_warning_categories(void) {
    unsigned int enabled = 0;
    for (int category = RB_WARN_CATEGORY_DEPRECATED; category <= RB_WARN_CATEGORY_EXPERIMENTAL; ++category)
        if (rb_warning_category_enabled_p(category))
            enabled |= 1U << category;
    return enabled;
}

void process_set_warning_categories(unsigned int enabled) {
    rb_warning_category_update(RB_WARN_CATEGORY_ALL_BITS, enabled);
}

// What is assigned is read as Ruby's own setter reads it, so that a wrong value raises what Ruby raises.
static void refuse_setting(VALUE value, ID name, VALUE* object) {
    (void)object;
    if (name == rb_intern("$."))
        NUM2INT(value);
    else if (name == rb_intern("$-i") && RTEST(value))
        rb_str_to_str(value);
    rb_raise(rb_eNotImpError, "assigning %" PRIsVALUE " is unimplemented on this machine", rb_id2str(name));
}

void process_close_global(const char* name, VALUE* object) {
    rb_define_hooked_variable(name, object, rb_gvar_getter_function_of(rb_intern(name)), refuse_setting);
}

// The globals there are once the interpreter and kernel.rb have started, by name: `$stdout`, `$,`, `$DEBUG` and the
// rest that stand for what the interpreter keeps.
static VALUE interpreters_globals = Qnil;

// `alias $new $old` as Ruby has it, but for a new name that is one of the interpreter's globals: it would stand for
// another variable from then on, in every program and in the system's own Ruby.
static VALUE alias_global(VALUE core, VALUE alias, VALUE original) {
    (void)core;
    if (RTEST(rb_hash_lookup2(interpreters_globals, alias, Qfalse)))
        rb_raise(rb_eNotImpError, "alias of %" PRIsVALUE " is unimplemented on this machine", rb_sym2str(alias));
    rb_alias_variable(SYM2ID(alias), SYM2ID(original));
    return Qnil;
}

void process_keep_globals(void) {
    rb_gc_register_address(&interpreters_globals);
    interpreters_globals = rb_hash_new();
    const VALUE names = rb_funcall(rb_mKernel, rb_intern("global_variables"), 0);
    for (long index = 0; index < RARRAY_LEN(names); ++index)
        rb_hash_aset(interpreters_globals, RARRAY_AREF(names, index), Qtrue);
    // The compiled alias calls this method of the interpreter's hidden core object, which no program can reach.
    const rb_method_entry_t* method =
        rb_method_entry(CLASS_OF(rb_mRubyVMFrozenCore), rb_intern("core#set_variable_alias"));
    if (!method || method->def->type != VM_METHOD_TYPE_CFUNC || method->def->body.cfunc.argc != 2)
        rb_raise(rb_eNotImpError, "no alias of globals to keep");
    ((rb_method_definition_t*)method->def)->body.cfunc.func = (VALUE(*)(ANYARGS))alias_global;
}
