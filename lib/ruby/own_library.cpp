#include "lib/ruby/own_library.h"

#include <cstring>

#include <ruby.h>
#include <ruby/re.h>

#include "lib/ruby/embedded.h"
#include "lib/ruby/top_level.h"

extern "C" {
VALUE __real_rb_require(const char* feature);
VALUE __wrap_rb_require(const char* feature);
}

namespace Tessarine {
namespace {

constexpr const char* UNICODE_NORMALIZE = "unicode_normalize/normalize.rb";
// The regular expressions of the forms, by the names of the constants that they are made of and go to.
constexpr const char* REGEXPS[][2] = {
    {"REGEXP_D_STRING", "REGEXP_D"}, {"REGEXP_C_STRING", "REGEXP_C"}, {"REGEXP_K_STRING", "REGEXP_K"}};

VALUE normalize_module = Qnil;
bool normalize_loaded = false, tables_loaded = false;

int freeze_entry(VALUE key, VALUE value, VALUE) {
    rb_obj_freeze(key);
    rb_obj_freeze(value);
    return ST_CONTINUE;
}

// Each table and every string in it, which the dump gives unfrozen.
int freeze_table(VALUE, VALUE table, VALUE) {
    if (RB_TYPE_P(table, T_HASH))
        rb_hash_foreach(table, freeze_entry, Qnil);
    rb_obj_freeze(table);
    return ST_CONTINUE;
}

int set_constant(VALUE name, VALUE value, VALUE) {
    // Those of a load that ran out of memory half-way are there already.
    if (!rb_const_defined_at(normalize_module, rb_sym2id(name)))
        rb_const_set(normalize_module, rb_sym2id(name), value);
    return ST_CONTINUE;
}

VALUE set_constants(VALUE tables) {
    rb_hash_foreach(tables, set_constant, Qnil);
    return Qnil;
}

VALUE freeze_module(VALUE) {
    return rb_obj_freeze(normalize_module);
}

// The tables take 1.5 MB, which a machine where nobody normalizes need not give: they come as the first string is
// normalized, from a dump that Marshal reads in C, where no method runs that a program could have redefined, and their
// regular expressions are made in C too. All is built and frozen before the module, frozen since the boot, takes it
// as its constants, with nothing in between that runs Ruby code; should the memory run out, a later normalization
// loads them again.
void load_tables() {
    // Held to the end: Marshal's reader does not mark what it reads.
    VALUE dump = rb_str_new_static(Embedded::TABLES_MARSHAL.data(), static_cast<long>(Embedded::TABLES_MARSHAL.size()));
    VALUE tables = rb_marshal_load(dump);
    RB_GC_GUARD(dump);
    Check_Type(tables, T_HASH);
    for (const auto& [source, name] : REGEXPS) {
        const VALUE text = rb_hash_lookup2(tables, ID2SYM(rb_intern(source)), Qnil);
        Check_Type(text, T_STRING);
        rb_hash_aset(tables, ID2SYM(rb_intern(name)), rb_reg_new_str(text, ONIG_OPTION_EXTEND));
    }
    rb_hash_foreach(tables, freeze_table, Qnil);
    RB_FL_UNSET_RAW(normalize_module, RUBY_FL_FREEZE);
    rb_ensure(set_constants, tables, freeze_module, Qnil);
    RB_GC_GUARD(tables);
    tables_loaded = true;
}

} // namespace

// String#unicode_normalize, #unicode_normalize! and #unicode_normalized? require Ruby's file of the forms, which is
// loaded here, before any program runs: no program's redefinition of a core method has shaped what it builds, and every
// program then shares it. The module that it fills, its singleton methods and every value of its constants are frozen,
// so that no program changes them for the others. Its tables come later: see load_tables().
void load_own_files() {
    evaluate(Embedded::NORMALIZE_RB, UNICODE_NORMALIZE);
    rb_gc_register_address(&normalize_module);
    normalize_module = rb_const_get_at(rb_cObject, rb_intern("UnicodeNormalize"));
    const VALUE names = rb_funcall(normalize_module, rb_intern("constants"), 1, Qfalse);
    for (long index = 0; index < RARRAY_LEN(names); ++index)
        rb_obj_freeze(rb_const_get_at(normalize_module, rb_sym2id(RARRAY_AREF(names, index))));
    rb_obj_freeze(normalize_module);
    normalize_loaded = true;
}

} // namespace Tessarine

// Ruby's require of the file of the forms finds it loaded, with its tables. Every other goes on as ever: there is
// nothing else to require.
VALUE __wrap_rb_require(const char* feature) {
    if (!Tessarine::normalize_loaded || std::strcmp(feature, Tessarine::UNICODE_NORMALIZE) != 0)
        return __real_rb_require(feature);
    if (!Tessarine::tables_loaded)
        Tessarine::load_tables();
    return Qfalse;
}
