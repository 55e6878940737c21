#include "lib/ruby/boot_inspect.h"

#include <array>
#include <utility>

#include "lib/ruby/kept_methods.h"

namespace Tessarine {
namespace {

// The classes whose inspect reads nothing of a program's: each of these methods is the interpreter's C, which calls
// no method by name. Only objects of the class itself count: a subclass may have an inspect of its own.
std::array<std::pair<VALUE, KeptMethod>, 9> kept;

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
}

// Showing is the arrays and hashes being shown, outermost first, so that one that holds itself is shown as Ruby shows
// it: a hidden array, since a raise jumps over these frames and must leave nothing behind.
VALUE shown(VALUE object, VALUE showing);

VALUE shown_array(VALUE array, VALUE showing) {
    const VALUE text = rb_usascii_str_new_cstr("[");
    for (long index = 0; index < RARRAY_LEN(array); ++index) {
        if (index > 0)
            rb_str_cat_cstr(text, ", ");
        rb_str_buf_append(text, shown(RARRAY_AREF(array, index), showing));
    }
    return rb_str_cat_cstr(text, "]");
}

int collect_pair(VALUE key, VALUE value, VALUE pairs) {
    rb_ary_push(pairs, rb_assoc_new(key, value));
    return ST_CONTINUE;
}

VALUE shown_hash(VALUE hash, VALUE showing) {
    // A copy of its pairs, since what their inspects run may change the hash.
    VALUE pairs = rb_obj_hide(rb_ary_new_capa(static_cast<long>(RHASH_SIZE(hash))));
    rb_hash_foreach(hash, collect_pair, pairs);
    const VALUE text = rb_usascii_str_new_cstr("{");
    for (long index = 0; index < RARRAY_LEN(pairs); ++index) {
        const VALUE pair = RARRAY_AREF(pairs, index);
        if (index > 0)
            rb_str_cat_cstr(text, ", ");
        rb_str_buf_append(text, shown(RARRAY_AREF(pair, 0), showing));
        rb_str_cat_cstr(text, "=>");
        rb_str_buf_append(text, shown(RARRAY_AREF(pair, 1), showing));
    }
    RB_GC_GUARD(pairs);
    return rb_str_cat_cstr(text, "}");
}

bool open(VALUE showing, VALUE object) {
    for (long index = 0; index < RARRAY_LEN(showing); ++index)
        if (RARRAY_AREF(showing, index) == object)
            return true;
    return false;
}

VALUE shown(VALUE object, VALUE showing) {
    rb_thread_check_ints();
    if (ruby_stack_check())
        rb_raise(rb_eSysStackError, "stack level too deep");
    const VALUE class_of_it = rb_obj_class(object);
    // Before the interpreter has started, nothing is kept, and nothing has been redefined.
    if (!kept[0].second)
        return rb_inspect(object);
    for (const auto& [owner, method] : kept)
        if (class_of_it == owner)
            return rb_obj_as_string(call_kept(object, method, 0, nullptr));
    const bool array = class_of_it == rb_cArray, hash = class_of_it == rb_cHash;
    if (!array && !hash)
        return rb_inspect(object);
    if (open(showing, object))
        return rb_usascii_str_new_cstr(array ? "[...]" : "{...}");
    rb_ary_push(showing, object);
    const VALUE text = array ? shown_array(object, showing) : shown_hash(object, showing);
    rb_ary_pop(showing);
    return text;
}

} // namespace

VALUE inspect_as_at_boot(VALUE object) {
    VALUE showing = rb_obj_hide(rb_ary_new());
    const VALUE text = shown(object, showing);
    RB_GC_GUARD(showing);
    return text;
}

void keep_boot_inspects() {
    const VALUE classes[] = {rb_cInteger,   rb_cFloat,      rb_cString, rb_cSymbol, rb_cNilClass,
                             rb_cTrueClass, rb_cFalseClass, rb_cModule, rb_cClass};
    static_assert(std::size(classes) == std::tuple_size_v<decltype(kept)>);
    for (size_t index = 0; index < kept.size(); ++index)
        kept[index] = {classes[index], kept_method(classes[index], "inspect")};
}

} // namespace Tessarine
