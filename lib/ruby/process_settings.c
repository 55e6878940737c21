#include "lib/ruby/process_settings.h"

#include "internal/compile.h"
#include "internal/error.h"
#include "internal/gc.h"
#include "internal/thread.h"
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

enum {
    OWN_REPORT = 1 << 0,
    OWN_ABORT = 1 << 1,
    DEFAULT_REPORT = 1 << 2,
    DEFAULT_ABORT = 1 << 3,
    SCRIPT_LINES = 1 << 4,
    MEASURE_GC = 1 << 5,
    PRIORITY_SHIFT = 8,
    PRIORITY_ZERO = 128,
};

VALUE process_flags(void) {
    const rb_thread_t* thread = GET_THREAD();
    long flags = (thread->report_on_exception ? OWN_REPORT : 0) | (thread->abort_on_exception ? OWN_ABORT : 0) |
                 (thread->vm->thread_report_on_exception ? DEFAULT_REPORT : 0) |
                 (thread->vm->thread_abort_on_exception ? DEFAULT_ABORT : 0) |
                 (ruby_vm_keep_script_lines ? SCRIPT_LINES : 0) | (rb_gc_measuring_total_time() ? MEASURE_GC : 0);
    flags |= (long)(thread->priority + PRIORITY_ZERO) << PRIORITY_SHIFT;
    return LONG2FIX(flags);
}

void process_set_flags(VALUE packed) {
    const long flags = FIX2LONG(packed);
    rb_thread_t* thread = GET_THREAD();
    thread->report_on_exception = (flags & OWN_REPORT) != 0;
    thread->abort_on_exception = (flags & OWN_ABORT) != 0;
    thread->vm->thread_report_on_exception = (flags & DEFAULT_REPORT) != 0;
    thread->vm->thread_abort_on_exception = (flags & DEFAULT_ABORT) != 0;
    ruby_vm_keep_script_lines = (flags & SCRIPT_LINES) != 0;
    rb_gc_measure_total_time((flags & MEASURE_GC) != 0);
    thread->priority = (int8_t)((flags >> PRIORITY_SHIFT) - PRIORITY_ZERO);
}

VALUE process_thread_name(void) {
    return GET_THREAD()->name;
}

void process_set_thread_name(VALUE name) {
    GET_THREAD()->name = name;
}

VALUE process_compile_option(void) {
    return rb_iseq_default_compile_option();
}

void process_set_compile_option(VALUE option) {
    rb_iseq_set_default_compile_option(option);
}

// A profile's records, where the profile is not in force; where it is, the collector holds them.
static void free_profile(void* data) {
    struct rb_gc_profile* profile = data;
    free(profile->records);
    ruby_xfree(profile);
}

static const rb_data_type_t PROFILE = {"profile", {NULL, free_profile, NULL}, NULL, NULL, RUBY_TYPED_FREE_IMMEDIATELY};

// The profile in force, nil for none.
static VALUE profile_in_force = Qnil;

VALUE process_profile(void) {
    return profile_in_force;
}

void process_set_profile(VALUE profile) {
    if (profile == profile_in_force)
        return;
    struct rb_gc_profile left = {0};
    rb_gc_profile_take(NIL_P(profile_in_force) ? &left : RTYPEDDATA_DATA(profile_in_force));
    // Nothing but a profile's own enable starts one.
    free(left.records);
    profile_in_force = profile;
    if (!NIL_P(profile))
        rb_gc_profile_put(RTYPEDDATA_DATA(profile));
}

// GC::Profiler.enable as Ruby has it, where the code that enables it has a profile of its own, hidden from
// ObjectSpace; the rest of GC::Profiler reads and clears the profile in force.
static VALUE enable_profile(VALUE self) {
    (void)self;
    if (NIL_P(profile_in_force)) {
        struct rb_gc_profile* profile = NULL;
        const VALUE made = TypedData_Make_Struct(0, struct rb_gc_profile, &PROFILE, profile);
        rb_gc_profile_take(profile);
        profile_in_force = made;
    }
    struct rb_gc_profile now;
    rb_gc_profile_take(&now);
    now.run = TRUE;
    rb_gc_profile_put(&now);
    return Qnil;
}

void process_keep_profiles(void) {
    rb_gc_register_address(&profile_in_force);
    rb_define_singleton_method(rb_path2class("GC::Profiler"), "enable", enable_profile, 0);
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
