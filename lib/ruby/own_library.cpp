#include "lib/ruby/own_library.h"

#include <cstring>

#include <ruby.h>

#include "lib/ruby/embedded.h"
#include "lib/ruby/top_level.h"

extern "C" {
VALUE __real_rb_require(const char* feature);
VALUE __wrap_rb_require(const char* feature);
}

namespace Tessarine {
namespace {

constexpr const char* UNICODE_NORMALIZE = "unicode_normalize/normalize.rb";

bool normalize_loaded = false;

} // namespace

// String#unicode_normalize, #unicode_normalize! and #unicode_normalized? require Ruby's file of the forms, which
// requires the tables. Both are loaded here, before any program runs: no program's redefinition of a core method has
// shaped what they build, and every program then shares them. The module that they fill, its singleton methods and
// every value of its constants are frozen, so that no program changes them for the others.
void load_own_files() {
    evaluate(Embedded::TABLES_RB, "unicode_normalize/tables.rb");
    evaluate(Embedded::NORMALIZE_RB, UNICODE_NORMALIZE);
    const VALUE module = rb_const_get_at(rb_cObject, rb_intern("UnicodeNormalize"));
    const VALUE names = rb_funcall(module, rb_intern("constants"), 1, Qfalse);
    for (long index = 0; index < RARRAY_LEN(names); ++index)
        rb_obj_freeze(rb_const_get_at(module, rb_sym2id(RARRAY_AREF(names, index))));
    rb_obj_freeze(module);
    normalize_loaded = true;
}

} // namespace Tessarine

// Ruby's require of a file loaded above finds it loaded. Every other goes on as ever: there is nothing else to require.
VALUE __wrap_rb_require(const char* feature) {
    if (Tessarine::normalize_loaded && std::strcmp(feature, Tessarine::UNICODE_NORMALIZE) == 0)
        return Qfalse;
    return __real_rb_require(feature);
}
