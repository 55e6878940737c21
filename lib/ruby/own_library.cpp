#include "lib/ruby/own_library.h"

#include <cstring>

#include <ruby.h>
#include <ruby/re.h>

#include "lib/ruby/embedded.h"
#include "lib/ruby/program_definitions.h"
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
    // Those of a load that ran out of memory half-way, or of another program's, are there already.
    if (!rb_const_defined_at(normalize_module, rb_sym2id(name)))
        rb_const_set(normalize_module, rb_sym2id(name), value);
    return ST_CONTINUE;
}

// They are every program's, as the module is: the system's own, which the end of the program that loads them does not
// take back.
VALUE set_constants(VALUE tables) {
    ProgramDefinitions::systems_own(true);
    rb_hash_foreach(tables, set_constant, Qnil);
    return Qnil;
}

VALUE freeze_module(VALUE) {
    ProgramDefinitions::systems_own(false);
    return rb_obj_freeze(normalize_module);
}

int add_entry(VALUE key, VALUE value, VALUE table) {
    rb_hash_aset(table, key, value);
    return ST_CONTINUE;
}

// Joins a piece of the dump, the name of a constant, its value or some entries of its table, and the table's default,
// to the tables.
void join_piece(VALUE tables, VALUE piece) {
    Check_Type(piece, T_ARRAY);
    if (RARRAY_LEN(piece) != 3)
        rb_raise(rb_eTypeError, "a piece of the tables of the normal forms is not whole");
    const VALUE name = RARRAY_AREF(piece, 0), value = RARRAY_AREF(piece, 1);
    if (!RB_TYPE_P(value, T_HASH)) {
        rb_hash_aset(tables, name, value);
        return;
    }
    VALUE table = rb_hash_lookup2(tables, name, Qundef);
    if (table == Qundef) {
        table = rb_hash_new();
        rb_hash_set_ifnone(table, RARRAY_AREF(piece, 2));
        rb_hash_aset(tables, name, table);
    }
    rb_hash_foreach(value, add_entry, table);
}

// The tables take 1.4 MB, which a machine where nobody normalizes need not give: they come as the first string is
// normalized, from a dump that Marshal reads in C, where no method runs that a program could have redefined, and their
// regular expressions are made in C too. The dump comes in pieces, between which the code is preempted and stopped as
// a program's is; another program that normalizes meanwhile loads them too, and the first to end gives the module its
// constants. All is built and frozen before the module, frozen since the boot, takes them, with nothing in between that
// runs Ruby code; should the load be stopped or run out of memory, a later normalization loads them again.
void load_tables() {
    // Held to the end: Marshal's reader does not mark what it reads.
    VALUE dump = rb_str_new_static(Embedded::TABLES_MARSHAL.data(), static_cast<long>(Embedded::TABLES_MARSHAL.size()));
    VALUE pieces = rb_marshal_load(dump);
    Check_Type(pieces, T_ARRAY);
    VALUE tables = rb_hash_new();
    for (long index = 0; index < RARRAY_LEN(pieces); ++index) {
        rb_thread_check_ints();
        VALUE piece = RARRAY_AREF(pieces, index);
        Check_Type(piece, T_STRING);
        VALUE loaded = rb_marshal_load(piece);
        join_piece(tables, loaded);
        RB_GC_GUARD(piece);
        RB_GC_GUARD(loaded);
    }
    for (const auto& [source, name] : REGEXPS) {
        const VALUE text = rb_hash_lookup2(tables, ID2SYM(rb_intern(source)), Qnil);
        Check_Type(text, T_STRING);
        rb_hash_aset(tables, ID2SYM(rb_intern(name)), rb_reg_new_str(text, ONIG_OPTION_EXTEND));
    }
    rb_hash_foreach(tables, freeze_table, Qnil);
    if (!tables_loaded) {
        RB_FL_UNSET_RAW(normalize_module, RUBY_FL_FREEZE);
        rb_ensure(set_constants, tables, freeze_module, Qnil);
    }
    RB_GC_GUARD(dump);
    RB_GC_GUARD(pieces);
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
