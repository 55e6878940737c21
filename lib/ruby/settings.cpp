#include "lib/ruby/settings.h"

#include <new>

#include <ruby.h>
#include <ruby/encoding.h>

#include "lib/ruby/constant_value.h"
#include "lib/ruby/own_top_level.h"
#include "lib/ruby/process_settings.h"

extern "C" {
VALUE rb_gc_disable_no_rest(void);
// The collector's stress, which GC.stress reads and GC.stress= sets in Ruby code, where it may be interrupted: read and
// set here where the collector keeps it, so that what a program set last is what it keeps (scripts/ruby-patches/).
VALUE rb_gc_stress_mode(void);
void rb_gc_set_stress_mode(VALUE flag);
// The collections, minor and major, since boot, and those that GC.count and GC.stat leave out (scripts/ruby-patches/).
void rb_gc_counts(size_t* minor, size_t* major);
void rb_gc_count_base(size_t* minor, size_t* major);
void rb_gc_set_count_base(size_t minor, size_t major);
// The program's traps, Qnil for a fresh process's (scripts/ruby-patches/).
extern VALUE rb_program_traps;
// Its at_exit and END blocks, Qnil for none (scripts/ruby-patches/).
extern VALUE rb_program_end_procs;
// Where ARGF keeps what ARGV stands for, and how far ARGF has read it (scripts/ruby-patches/).
VALUE* rb_argf_argv_place(void);
VALUE rb_argf_reading(void);
void rb_argf_set_reading(VALUE reading);
}

namespace Tessarine {
namespace {

// Ruby would have the process's title follow `$0`, writing over the strings that the interpreter was started with,
// which are the system's and may not be written. Here `$0` is only a name.
void set_program_name(VALUE name, ID, VALUE* kept) {
    *kept = rb_str_new_frozen(StringValue(name));
}

// ARGV is a constant, and ARGF reads the same array: each is given the program's.
// Its name is made at boot.
ID arguments_name = 0;

void set_arguments(VALUE arguments) {
    *rb_argf_argv_place() = arguments;
    constant_value_swap(rb_cObject, arguments_name, arguments);
}

// RubyVM::OPTS is an array that code may change: each program is given one of its own, a copy of the interpreter's,
// and the interpreter's is frozen, so that nothing a program puts in one outlives the program. Code that removed the
// constant has none, nil here. Their names are made at boot.
VALUE virtual_machine = Qnil;
ID options_name = 0;

VALUE options() {
    return constant_value_of(virtual_machine, options_name);
}

void set_options(VALUE own) {
    if (own == Qnil)
        constant_value_remove(virtual_machine, options_name);
    else
        constant_value_swap(virtual_machine, options_name, own);
}

VALUE copy_of_options(VALUE interpreters) {
    const VALUE own = rb_ary_new_capa(RARRAY_LEN(interpreters));
    for (long index = 0; index < RARRAY_LEN(interpreters); ++index)
        rb_ary_push(own, rb_str_dup(RARRAY_AREF(interpreters, index)));
    return own;
}

// Whether the collector is disabled. Ruby answers it only as it enables the collector.
VALUE collector_disabled() {
    const VALUE disabled = rb_gc_enable();
    if (RTEST(disabled))
        rb_gc_disable_no_rest();
    return disabled;
}

// The collections that a program does not count, minor and major, in one Integer that needs no allocation.
constexpr int MAJOR_SHIFT = 31;
constexpr size_t MINOR_MASK = (size_t{1} << MAJOR_SHIFT) - 1;

VALUE packed_counts(size_t minor, size_t major) {
    return RB_LONG2FIX(static_cast<long>(((major & MINOR_MASK) << MAJOR_SHIFT) | (minor & MINOR_MASK)));
}

VALUE collections_left_out() {
    size_t minor = 0, major = 0;
    rb_gc_count_base(&minor, &major);
    return packed_counts(minor, major);
}

void leave_out_collections(VALUE packed) {
    const auto counts = static_cast<size_t>(RB_FIX2LONG(packed));
    rb_gc_set_count_base(counts & MINOR_MASK, counts >> MAJOR_SHIFT);
}

struct Setting {
    VALUE (*get)();
    void (*set)(VALUE);
};

// Each is read and written where Ruby keeps it, as plainly as Ruby allows, since a step of every program's task reads
// them all twice.
const Setting SETTINGS[Settings::COUNT] = {
    {[] { return rb_output_fs; }, [](VALUE value) { rb_output_fs = value; }},
    {[] { return rb_fs; }, [](VALUE value) { rb_fs = value; }},
    {[] { return rb_rs; }, [](VALUE value) { rb_rs = value; }},
    {[] { return rb_output_rs; }, [](VALUE value) { rb_output_rs = value; }},
    {[] { return *rb_ruby_debug_ptr(); }, [](VALUE value) { *rb_ruby_debug_ptr() = value; }},
    {[] { return *rb_ruby_verbose_ptr(); }, [](VALUE value) { *rb_ruby_verbose_ptr() = value; }},
    {[] { return VALUE{*process_program_name()}; }, [](VALUE value) { *process_program_name() = value; }},
    {rb_enc_default_external, rb_enc_set_default_external},
    {rb_enc_default_internal, rb_enc_set_default_internal},
    {[] { return RB_UINT2NUM(process_warning_categories()); },
     [](VALUE value) { process_set_warning_categories(RB_NUM2UINT(value)); }},
    {collector_disabled, [](VALUE value) { RTEST(value) ? rb_gc_disable_no_rest() : rb_gc_enable(); }},
    {rb_gc_stress_mode, rb_gc_set_stress_mode},
    {[] { return rb_stdin; }, [](VALUE value) { rb_stdin = value; }},
    {[] { return rb_program_traps; }, [](VALUE value) { rb_program_traps = value; }},
    {[] { return rb_program_end_procs; }, [](VALUE value) { rb_program_end_procs = value; }},
    {[] { return *rb_argf_argv_place(); }, set_arguments},
    {rb_argf_reading, rb_argf_set_reading},
    {process_flags, process_set_flags},
    {process_thread_name, process_set_thread_name},
    {own_top_level_in_force, own_top_level_put},
    {process_compile_option, process_set_compile_option},
    {process_profile, process_set_profile},
    {options, set_options},
    {collections_left_out, leave_out_collections},
};

// Held as the interpreter's globals are, so that the collector keeps them whatever a program assigns.
std::array<VALUE, Settings::COUNT> ruby_defaults;
// The interpreter has started: until then there is no collector to count for a program, such as the system's own.
bool defaults_kept = false;

} // namespace

void Settings::keep_defaults() {
    arguments_name = rb_intern("ARGV");
    virtual_machine = rb_const_get(rb_cObject, rb_intern("RubyVM"));
    options_name = rb_intern("OPTS");
    const VALUE interpreters_options = options();
    for (long index = 0; index < RARRAY_LEN(interpreters_options); ++index)
        rb_obj_freeze(RARRAY_AREF(interpreters_options, index));
    rb_obj_freeze(interpreters_options);
    for (const char* name : {"$0", "$PROGRAM_NAME"})
        rb_define_hooked_variable(name, process_program_name(), nullptr, set_program_name);
    process_keep_globals();
    process_keep_profiles();
    for (int index = 0; index < COUNT; ++index) {
        ruby_defaults[index] = SETTINGS[index].get();
        rb_gc_register_address(&ruby_defaults[index]);
    }
    defaults_kept = true;
}

void Settings::give_arguments(const std::vector<std::string>& words) {
    const VALUE arguments = rb_ary_new_capa(static_cast<long>(words.size()));
    for (const std::string& word : words)
        rb_ary_push(arguments, rb_obj_freeze(rb_utf8_str_new(word.data(), static_cast<long>(word.size()))));
    set_arguments(arguments);
    set_options(copy_of_options(ruby_defaults[OPTIONS]));
}

void Settings::give_top_level() {
    own_top_level_put(own_top_level_new());
}

Settings::InForce Settings::in_force() noexcept {
    InForce settings;
    for (int index = 0; index < COUNT; ++index)
        settings[index] = SETTINGS[index].get();
    return settings;
}

void Settings::put_in_force(const InForce& settings) noexcept {
    for (int index = 0; index < COUNT; ++index)
        if (SETTINGS[index].get() != settings[index])
            SETTINGS[index].set(settings[index]);
}

Settings::InForce Settings::defaults() noexcept {
    InForce settings;
    std::copy(ruby_defaults.begin(), ruby_defaults.end(), settings.begin());
    return settings;
}

void Settings::count_collections_from_now() noexcept {
    if (!defaults_kept)
        return;
    size_t minor = 0, major = 0;
    rb_gc_counts(&minor, &major);
    try {
        own_[COLLECTIONS] = Value(packed_counts(minor, major));
        set_ |= 1U << COLLECTIONS;
    } catch (const std::bad_alloc&) {
    }
}

Settings::InForce Settings::own() const noexcept {
    InForce settings = defaults();
    for (int index = 0; index < COUNT; ++index)
        if (set_ & (1U << index))
            settings[index] = own_[index].raw();
    return settings;
}

void Settings::keep(const InForce& settings) noexcept {
    for (int index = 0; index < COUNT; ++index) {
        const uint32_t bit = 1U << index;
        const Raw now = settings[index];
        if (now == ((set_ & bit) ? own_[index].raw() : ruby_defaults[index]))
            continue;
        set_ &= ~bit;
        own_[index] = Value();
        if (now == ruby_defaults[index])
            continue;
        try {
            own_[index] = Value(now);
            set_ |= bit;
        } catch (const std::bad_alloc&) {
        }
    }
}

} // namespace Tessarine
